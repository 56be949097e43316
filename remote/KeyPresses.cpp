// The press bookkeeping of the remote's key reads and the loop's running time (see KeyPresses.h).
#include "KeyPresses.h"

KeyPresses::Read KeyPresses::observe(std::uint32_t code, Clock::time_point now)
{
    // Taken before m_lastCode moves to now; afterwards the gap would be zero, and a code returning
    // after 200 ms would pass for the same press.
    const bool quiet = silent(now);
    if (code == NoKey)
        return Read::None;
    const bool samePress = code == m_code && !quiet;
    m_lastCode = now;
    // m_lastCode has already moved, so each ignored code restarts the quiet time.
    if (m_ignoring && !quiet)
        return Read::Ignored;
    m_ignoring = false;
    if (samePress)
        return Read::SamePress;
    m_code = code;
    return Read::NewPress;
}

std::uint32_t KeyPresses::held(Clock::time_point now) const
{
    return silent(now) || m_ignoring ? NoKey : m_code;
}

bool KeyPresses::silent(Clock::time_point now) const
{
    // Without a press m_lastCode does not count.
    return m_code == NoKey || now - m_lastCode >= QuietTime;
}

void KeyPresses::ignoreUntilSilent()
{
    m_ignoring = true;
}

void KeyPresses::forget()
{
    m_code = NoKey;
    m_ignoring = false;
}

RunningTime::RunningTime(Clock::time_point start)
    : m_last(start)
{
}

bool RunningTime::step(Clock::time_point now)
{
    const auto step = now - m_last;
    // Moves on even after a jump, so steps of 31 ms, 8 s and 31 ms add up to 62 ms.
    m_last = now;
    if (step > JumpLimit)
        return true;
    m_elapsed += step;
    return false;
}
