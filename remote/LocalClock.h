// LocalClock: where the remote-control loop reads the local date and time of day (the clock
// screens and the time of day on the player screen). The system clock is the default; tests put in
// a clock of their own so that the clock screens can be checked without real waiting.
#pragma once

#include <QDateTime>

class LocalClock
{
public:
    virtual ~LocalClock() = default;
    // The current local date and time. Called from the worker thread.
    virtual QDateTime now() const = 0;
};

// The computer's own local time (QDateTime::currentDateTime).
LocalClock &systemClock();
