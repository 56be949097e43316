// The bookkeeping of stale players and their reads: one in flight, one per interval.
#include "StaleReads.h"

// An owner's stale mark turns into a read in flight in next(), or into a pending wake while the
// interval still runs; until finished() or woken() clears that flag, next() answers None, so the
// caller asks again after either.
StaleReads::StaleReads(std::chrono::milliseconds interval)
    : m_interval(interval)
{
}

void StaleReads::add(const QString &owner)
{
    m_states.try_emplace(owner);
}

void StaleReads::remove(const QString &owner)
{
    m_states.erase(owner);
}

void StaleReads::clear()
{
    m_states.clear();
}

bool StaleReads::markStale(const QString &owner)
{
    const auto it = m_states.find(owner);
    if (it == m_states.end())
        return false;
    it->second.stale = true;
    return true;
}

StaleReads::Next StaleReads::next(const QString &owner, Clock::time_point now)
{
    const auto it = m_states.find(owner);
    if (it == m_states.end())
        return {};
    State &s = it->second;
    if (!s.stale || s.inFlight || s.wakePending)
        return {};
    if (s.started && now < s.lastStart + m_interval) {
        s.wakePending = true;
        // Rounded up so the wake does not come early: with 0.4 ms left the wait is 1 ms, where
        // truncation would give 0.
        const auto wait
            = std::chrono::ceil<std::chrono::milliseconds>(s.lastStart + m_interval - now);
        return { Next::Kind::Wake, wait };
    }
    // Cleared as the read begins, so a signal arriving during it marks the owner again.
    s.stale = false;
    s.inFlight = true;
    s.started = true;
    s.lastStart = now;
    return { Next::Kind::Start, {} };
}

void StaleReads::woken(const QString &owner)
{
    const auto it = m_states.find(owner);
    if (it != m_states.end())
        it->second.wakePending = false;
}

void StaleReads::finished(const QString &owner)
{
    const auto it = m_states.find(owner);
    if (it != m_states.end())
        it->second.inFlight = false;
}
