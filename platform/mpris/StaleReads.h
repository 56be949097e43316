// StaleReads: when the mirror reads a player again. A player that says its properties changed
// without giving their values is marked stale; a stale player is read once no read of it is in
// flight and the last one began at least the read interval ago, so a player that floods such
// signals costs at most one read per interval, and signals that come during a read end in one more
// read after it. Plain bookkeeping with the time given; the receiver makes the calls and the
// timers.
#pragma once

#include <QString>

#include <chrono>
#include <map>

class StaleReads
{
public:
    using Clock = std::chrono::steady_clock;

    struct Next
    {
        enum class Kind {
            None, // nothing to do now
            Start, // begin a read now (it is in flight from here)
            Wake, // call next() again after wait (one such wake at a time)
        };
        Kind kind = Kind::None;
        std::chrono::milliseconds wait {};
    };

    explicit StaleReads(std::chrono::milliseconds interval);

    // Players are known by owner; signals from an owner not added are ignored.
    void add(const QString &owner);
    void remove(const QString &owner);
    void clear();
    // false for an owner not added.
    bool markStale(const QString &owner);
    Next next(const QString &owner, Clock::time_point now);
    // The wake that next() asked for has come.
    void woken(const QString &owner);
    // The read in flight has ended, answered or not.
    void finished(const QString &owner);

private:
    struct State
    {
        bool stale = false;
        bool inFlight = false;
        bool wakePending = false;
        bool started = false; // whether lastStart holds a time
        Clock::time_point lastStart {};
    };

    std::chrono::milliseconds m_interval;
    std::map<QString, State> m_states;
};
