// IniWatch: tells the settings layer when the places PELOX.INI may be in could have changed, so
// that it looks at them only then instead of on every question. CMake picks the implementation:
// inotify on Linux (each place's folder, or its nearest existing ancestor, and the file itself,
// links followed), change notifications on each place's folder on Windows, and elsewhere none at
// all, where the settings layer's once-a-second look is the only one. A watch that cannot be set
// up reports a change on every call, so nothing is missed.
#pragma once

#include <QStringList>

class IniWatch
{
public:
    IniWatch();
    ~IniWatch();
    IniWatch(const IniWatch &) = delete;
    IniWatch &operator=(const IniWatch &) = delete;

    // Watches these paths from now on, in place of the earlier ones.
    void watch(const QStringList &paths);
    // Whether anything watched may have changed since the last call (or since watch).
    bool changed();

private:
    struct Native;
    Native *m_native;
};
