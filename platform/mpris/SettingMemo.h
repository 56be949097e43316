// SettingMemo: the players' names from PELOX.INI, looked up at most once per short interval.
// Every window search asks for the name of the player it presents (several searches a cycle on
// the worker, more on the window's own once-a-second look); each look at the settings finds and
// checks the file again. PELOX.INI takes a change only once it has settled for half a second
// anyway, so a name looked up less than the interval ago is answered from memory. Thread-safe;
// the time is passed in, so the memory's rule is tested without waiting.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class SettingMemo
{
public:
    using Clock = std::chrono::steady_clock;
    using Source = std::function<QString(const char *key)>;

    SettingMemo(Source source, Clock::duration interval);

    // The value of key: from memory when it was looked up less than the interval before now,
    // else from the source (and remembered).
    QString value(const char *key, Clock::time_point now);

private:
    struct Entry
    {
        QString value;
        Clock::time_point lookedUp;
    };

    Source m_source;
    Clock::duration m_interval;
    std::mutex m_lock;
    std::map<std::string, Entry> m_entries;
};
