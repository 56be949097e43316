// The pause after a failed attempt: real time, so that a unit that missed a frame has a moment
// before the next one. Kept apart from DisplayUnit.cpp so that a build whose port is not a real
// line (the fuzzing harnesses) can leave the waiting out.
#include "DisplayUnit.h"

#include <thread>

void DisplayUnit::pauseAfterFailedAttempt()
{
    std::this_thread::sleep_for(RetryPause);
}
