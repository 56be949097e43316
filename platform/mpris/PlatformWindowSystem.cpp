// The process-wide window system on Linux: the MPRIS bridge, presenting the player that
// PELOX.INI's [Linux] Player= names (a bus-name suffix such as "vlc"), or the one it chooses.
#include "MprisWindowSystem.h"
#include "PeloxIni.h"

WindowSystem &platformWindowSystem()
{
    // Never destroyed: the worker thread may still be answering a message while the process ends.
    static MprisWindowSystem *const instance = [] {
        MprisWindowSystem::Options options;
        options.configuredPlayer
            = [] { return peloxSetting(QStringLiteral("Linux/Player")).toString(); };
        return new MprisWindowSystem(std::move(options));
    }();
    return *instance;
}
