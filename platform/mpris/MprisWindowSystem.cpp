// The MPRIS bridge: the player search and Winamp's queries answered from the mirror, and
// Winamp's commands sent to the player, one call each.
#include "MprisWindowSystem.h"

#include "WinampMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Winamp's WM_USER 122 with this wParam asks for the volume instead of setting it.
constexpr std::uintptr_t VolumeQuery = std::uintptr_t(-666);
} // namespace

const char *const MprisWindowSystem::WindowClass = "Winamp v2.x";

// Winamp's WM_USER queries, matched by lParam and, where it selects the figure, wParam.
const MprisWindowSystem::QueryRow MprisWindowSystem::Queries[] = {
    { 104, true, 0, &MprisWindowSystem::status },
    { 105, false, 0, &MprisWindowSystem::positionMs },
    { 105, false, 1, &MprisWindowSystem::lengthS },
    { 122, false, VolumeQuery, &MprisWindowSystem::volume },
    { 122, true, 0, &MprisWindowSystem::setVolume },
    { 125, true, 0, &MprisWindowSystem::playlistPosition },
    { 126, true, 0, &MprisWindowSystem::streamFigure },
};

MprisWindowSystem::MprisWindowSystem(Options options)
    : m_options(std::move(options))
    , m_bus(m_options.quietPeriod)
    , m_mirror(m_bus, { m_options.limit, m_options.refreshPeriod })
{
}

WindowHandle MprisWindowSystem::findWindow(const char *className, const char *title)
{
    if (className && std::strcmp(className, WindowClass) != 0)
        return 0;
    const WindowHandle window = choosePlayer();
    if (!window || !title || std::strcmp(title, "Winamp") == 0)
        return window;
    return windowText(window) == title ? window : 0;
}

std::string MprisWindowSystem::windowText(WindowHandle window)
{
    std::string text;
    fromMirror(window, [&](PlayerState &p, PlayerState::Clock::time_point) {
        text = p.windowText();
        return 0;
    });
    return text;
}

std::intptr_t MprisWindowSystem::sendMessage(
    WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const QString owner = m_mirror.ownerOf(window);
    if (owner.isEmpty())
        return 0;
    const Deadline deadline(m_options.limit);
    if (message == WM_COMMAND_MESSAGE)
        return command(owner, wParam, deadline);
    if (message != WM_USER_MESSAGE)
        return 0;
    for (const QueryRow &row : Queries) {
        if (row.lParam == lParam && (row.anyWParam || row.wParam == wParam))
            return (this->*row.query)(window, owner, wParam, deadline);
    }
    return 0;
}

std::string MprisWindowSystem::absenceReason()
{
    if (!m_mirror.ready())
        return "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS unset, or nothing answers there)";
    if (m_mirror.players().empty())
        return "no MPRIS player on the session bus";
    const QString wanted = wantedPlayer();
    if (!wanted.isEmpty() && !choosePlayer())
        return "no MPRIS player " + (QLatin1String(MprisBus::BusNamePrefix) + wanted).toStdString()
            + " on the session bus (PELOX.INI [Linux] Player=" + wanted.toStdString() + ")";
    return {};
}

QString MprisWindowSystem::wantedPlayer() const
{
    return m_options.configuredPlayer ? m_options.configuredPlayer().trimmed() : QString();
}

WindowHandle MprisWindowSystem::choosePlayer()
{
    if (!m_mirror.ready())
        return 0;
    const std::vector<MprisMirror::Summary> players = m_mirror.players();
    if (players.empty())
        return 0;
    const QString wanted = wantedPlayer();
    if (!wanted.isEmpty()) {
        const QString name = QLatin1String(MprisBus::BusNamePrefix) + wanted;
        for (const MprisMirror::Summary &p : players) {
            if (p.busName == name || p.busName.startsWith(name + QLatin1Char('.')))
                return p.handle;
        }
        return 0;
    }
    const auto playing = std::find_if(
        players.begin(), players.end(), [](const MprisMirror::Summary &p) { return p.playing; });
    return playing != players.end() ? playing->handle : players.front().handle;
}

std::intptr_t MprisWindowSystem::fromMirror(WindowHandle window,
    const std::function<std::intptr_t(PlayerState &, PlayerState::Clock::time_point)> &read)
{
    // A player that has just let a call time out is treated as hung: it shows nothing.
    const QString owner = m_mirror.ownerOf(window);
    if (owner.isEmpty() || m_bus.quiet(owner))
        return 0;
    std::intptr_t answer = 0;
    m_mirror.withPlayer(
        window, [&](PlayerState &p, PlayerState::Clock::time_point now) { answer = read(p, now); });
    return answer;
}

std::intptr_t MprisWindowSystem::command(
    const QString &owner, std::uintptr_t wParam, const Deadline &deadline)
{
    const WinampCommand *row = findWinampCommand(unsigned(wParam & 0xFFFF));
    if (!row)
        return 0;
    QVariantList arguments;
    if (std::strcmp(row->method, "Seek") == 0)
        arguments.append(qlonglong(row->seekUs));
    // What the player announces before its answer is in the mirror once the call returns.
    if (m_bus.call(owner, MprisBus::PlayerInterface, row->method, arguments, deadline))
        m_mirror.settle(deadline);
    return 0;
}

std::intptr_t MprisWindowSystem::status(
    WindowHandle window, const QString &, std::uintptr_t, const Deadline &)
{
    return fromMirror(window, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(findWinampStatus(p.playbackStatus()).status);
    });
}

std::intptr_t MprisWindowSystem::positionMs(
    WindowHandle window, const QString &, std::uintptr_t, const Deadline &)
{
    return fromMirror(window, [](PlayerState &p, PlayerState::Clock::time_point now) {
        return std::intptr_t(p.positionUs(now) / 1000);
    });
}

std::intptr_t MprisWindowSystem::lengthS(
    WindowHandle window, const QString &, std::uintptr_t, const Deadline &)
{
    return fromMirror(window, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(
            p.metadata().value(QStringLiteral("mpris:length")).toLongLong() / 1000000);
    });
}

std::intptr_t MprisWindowSystem::volume(
    WindowHandle window, const QString &, std::uintptr_t, const Deadline &)
{
    return fromMirror(window, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(std::lround(std::clamp(p.volume(), 0.0, 1.0) * 255));
    });
}

std::intptr_t MprisWindowSystem::setVolume(
    WindowHandle, const QString &owner, std::uintptr_t wParam, const Deadline &deadline)
{
    const double value = double(std::min<std::uintptr_t>(wParam, 255)) / 255.0;
    if (m_bus.setProperty(owner, MprisBus::PlayerInterface, "Volume", value, deadline))
        m_mirror.settle(deadline);
    return 0;
}

std::intptr_t MprisWindowSystem::playlistPosition(
    WindowHandle window, const QString &, std::uintptr_t, const Deadline &)
{
    return fromMirror(window, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(p.playlistIndex());
    });
}

std::intptr_t MprisWindowSystem::streamFigure(
    WindowHandle window, const QString &, std::uintptr_t wParam, const Deadline &)
{
    const StreamFigure *row = findStreamFigure(wParam);
    if (!row)
        return 0;
    return fromMirror(window, [row](PlayerState &p, PlayerState::Clock::time_point) {
        bool ok = false;
        const qlonglong value = p.metadata().value(QLatin1String(row->metadataKey)).toLongLong(&ok);
        if (!ok || value < 0)
            return std::intptr_t(0);
        return std::intptr_t(value >= row->scaleFrom ? value / row->divisor : value);
    });
}
