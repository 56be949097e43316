// The platform's players on Linux: the MPRIS players that PELOX.INI's [Linux] Player=,
// MediaPlayer= and Tv= name (bus-name suffixes such as "vlc"), without Player= the most recently
// active one, over one bridge for the process. The names are looked up in PELOX.INI at most
// every 100 ms: the searches of one cycle share one look at the file.
#include "MprisBridge.h"
#include "MprisPlayers.h"
#include "SettingMemo.h"
#include "SettingsRegistry.h"

namespace {
constexpr std::chrono::milliseconds SettingLookInterval { 100 };

MprisBridge &bridge()
{
    // Never destroyed: the worker thread may still be calling a player while the process ends.
    static MprisBridge *const instance = [] {
        auto *memo = new SettingMemo(
            [](const char *key) {
                const SettingInfo *info = findSetting(QString::fromLatin1(key));
                return info ? settingText(info->setting) : QString();
            },
            SettingLookInterval);
        MprisBridge::Options options;
        options.setting
            = [memo](const char *key) { return memo->value(key, SettingMemo::Clock::now()); };
        return new MprisBridge(std::move(options));
    }();
    return *instance;
}
} // namespace

std::unique_ptr<PlayerSet> makePlatformPlayers()
{
    return makeMprisPlayers(bridge());
}
