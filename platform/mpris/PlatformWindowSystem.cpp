// The process-wide window system on Linux: the MPRIS bridge, presenting the players that
// PELOX.INI's [Linux] Player=, MediaPlayer= and Tv= name (bus-name suffixes such as "vlc"); for
// Winamp's window, without Player=, the one it chooses. The platform's players (MprisPlayers)
// share its bus, mirror and settings. The names are looked up in PELOX.INI at
// most every 100 ms: the searches of one cycle share one look at the file.
#include "MprisPlayers.h"
#include "MprisWindowSystem.h"
#include "SettingMemo.h"
#include "SettingsRegistry.h"

namespace {
constexpr std::chrono::milliseconds SettingLookInterval { 100 };
} // namespace

namespace {
MprisWindowSystem &bridge()
{
    // Never destroyed: the worker thread may still be answering a message while the process ends.
    static MprisWindowSystem *const instance = [] {
        auto *memo = new SettingMemo(
            [](const char *key) {
                const SettingInfo *info = findSetting(QString::fromLatin1(key));
                return info ? settingText(info->setting) : QString();
            },
            SettingLookInterval);
        MprisWindowSystem::Options options;
        options.setting
            = [memo](const char *key) { return memo->value(key, SettingMemo::Clock::now()); };
        return new MprisWindowSystem(std::move(options));
    }();
    return *instance;
}
} // namespace

WindowSystem &platformWindowSystem()
{
    return bridge();
}

std::unique_ptr<PlayerSet> makePlatformPlayers()
{
    return makeMprisPlayers(bridge());
}
