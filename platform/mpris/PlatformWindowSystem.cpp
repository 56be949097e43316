// The process-wide window system on Linux: the MPRIS bridge, presenting the players that
// PELOX.INI's [Linux] Player=, MediaPlayer= and Tv= name (bus-name suffixes such as "vlc"); for
// Winamp's window, without Player=, the one it chooses.
#include "MprisWindowSystem.h"
#include "PeloxIni.h"

WindowSystem &platformWindowSystem()
{
    // Never destroyed: the worker thread may still be answering a message while the process ends.
    static MprisWindowSystem *const instance = [] {
        MprisWindowSystem::Options options;
        options.setting
            = [](const char *key) { return peloxSetting(QString::fromLatin1(key)).toString(); };
        return new MprisWindowSystem(std::move(options));
    }();
    return *instance;
}
