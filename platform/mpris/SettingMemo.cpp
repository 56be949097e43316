// SettingMemo: one look at the source per key and interval; the source is asked outside the
// lock, so a slow look on one thread does not hold up the other thread's remembered answers.
#include "SettingMemo.h"

SettingMemo::SettingMemo(Source source, Clock::duration interval)
    : m_source(std::move(source))
    , m_interval(interval)
{
}

QString SettingMemo::value(const char *key, Clock::time_point now)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_entries.find(key);
        if (found != m_entries.end() && now >= found->second.lookedUp
            && now - found->second.lookedUp < m_interval)
            return found->second.value;
    }
    const QString fresh = m_source(key);
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries[key] = Entry { fresh, now };
    return fresh;
}
