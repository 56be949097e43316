// The bridge's parts built from its options, and the reasons why no player is found.
#include "MprisBridge.h"

#include "PlayerChoice.h"

#include <cstring>

namespace {
// "Linux/Player" as the file writes it: "[Linux] Player".
std::string iniName(const char *settingKey)
{
    const char *slash = std::strchr(settingKey, '/');
    if (!slash)
        return settingKey;
    return "[" + std::string(settingKey, slash) + "] " + std::string(slash + 1);
}
} // namespace

// Members are built in the order the class declares them, so m_options must stay declared before
// m_bus and m_mirror, whose arguments are read from it.
MprisBridge::MprisBridge(Options options)
    : m_options(std::move(options))
    , m_bus(m_options.quietPeriod)
    , m_mirror(m_bus, { m_options.limit, m_options.refreshPeriod })
{
}

QString MprisBridge::wantedPlayer(const char *settingKey) const
{
    // Calling an empty std::function throws, so without a setting callback every key counts as
    // empty.
    return m_options.setting ? m_options.setting(settingKey).trimmed() : QString();
}

// The checks run from the widest cause to the narrowest, and the first that holds gives the text.
std::string MprisBridge::absenceReason(const char *settingKey)
{
    if (!m_mirror.ready())
        return "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS unset, or nothing answers there)";
    const std::vector<MprisMirror::Summary> players = m_mirror.players();
    if (players.empty())
        return "no MPRIS player on the session bus";
    const QString wanted = wantedPlayer(settingKey);
    // With an empty key, one listed player is enough and no reason is given.
    if (!wanted.isEmpty() && !choosePlayer(players, wanted))
        return "no MPRIS player " + (QLatin1String(MprisBus::BusNamePrefix) + wanted).toStdString()
            + " on the session bus (PELOX.INI " + iniName(settingKey) + "=" + wanted.toStdString()
            + ")";
    return {};
}
