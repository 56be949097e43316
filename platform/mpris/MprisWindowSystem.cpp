// The MPRIS bridge: the player search, the window text, and Winamp's messages answered from the
// player's properties. The per-player memory (handle, track-list support, track count) is the
// only shared state and sits behind one mutex, never held across a D-Bus call.
#include "MprisWindowSystem.h"

#include "Latin1Text.h"
#include "WinampMessages.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Winamp's WM_USER 122 with this wParam asks for the volume instead of setting it.
constexpr std::uintptr_t VolumeQuery = std::uintptr_t(-666);

QString joined(const QVariant &artists)
{
    return artists.toStringList().join(QStringLiteral(", "));
}

// "Artist - Title", or whichever of the two there is; the file name when both are missing.
QString trackName(const QVariantMap &metadata)
{
    const QString artist = joined(metadata.value(QStringLiteral("xesam:artist")));
    QString title = metadata.value(QStringLiteral("xesam:title")).toString();
    if (title.isEmpty())
        title = QUrl(metadata.value(QStringLiteral("xesam:url")).toString()).fileName();
    if (artist.isEmpty())
        return title;
    if (title.isEmpty())
        return artist;
    return artist + QStringLiteral(" - ") + title;
}

// What identifies the current track when the player offers no index for it.
QString trackIdentity(const QVariantMap &metadata)
{
    const QString id = metadata.value(QStringLiteral("mpris:trackid")).toString();
    if (!id.isEmpty())
        return id;
    const QString url = metadata.value(QStringLiteral("xesam:url")).toString();
    if (!url.isEmpty())
        return url;
    return trackName(metadata);
}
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
{
}

WindowHandle MprisWindowSystem::findWindow(const char *className, const char *title)
{
    if (className && std::strcmp(className, WindowClass) != 0)
        return 0;
    const Deadline deadline(m_options.limit);
    const WindowHandle window = choosePlayer(deadline);
    if (!window || !title || std::strcmp(title, "Winamp") == 0)
        return window;
    return composeText(window, ownerOf(window), deadline) == title ? window : 0;
}

std::string MprisWindowSystem::windowText(WindowHandle window)
{
    const QString owner = ownerOf(window);
    if (owner.isEmpty())
        return {};
    return composeText(window, owner, Deadline(m_options.limit));
}

std::intptr_t MprisWindowSystem::sendMessage(
    WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const QString owner = ownerOf(window);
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

WindowHandle MprisWindowSystem::choosePlayer(const Deadline &deadline)
{
    const auto players = m_bus.players(deadline);
    if (!players)
        return 0;
    forgetAllBut(*players);
    if (players->empty())
        return 0;

    const QString wanted
        = m_options.configuredPlayer ? m_options.configuredPlayer().trimmed() : QString();
    if (!wanted.isEmpty()) {
        const QString name = QLatin1String(MprisBus::BusNamePrefix) + wanted;
        for (const MprisBus::Player &p : *players) {
            if (p.busName == name || p.busName.startsWith(name + QLatin1Char('.')))
                return handleFor(p.owner);
        }
        return 0;
    }
    if (players->size() > 1) {
        for (const MprisBus::Player &p : *players) {
            const auto s
                = m_bus.property(p.owner, MprisBus::PlayerInterface, "PlaybackStatus", deadline);
            if (s && s->toString() == QLatin1String("Playing"))
                return handleFor(p.owner);
        }
    }
    return handleFor(players->front().owner);
}

WindowHandle MprisWindowSystem::handleFor(const QString &owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &[handle, state] : m_players) {
        if (state.owner == owner)
            return handle;
    }
    const WindowHandle handle = m_nextHandle++;
    m_players[handle].owner = owner;
    return handle;
}

// Drops the players that have left the bus, so their handles no longer answer.
void MprisWindowSystem::forgetAllBut(const std::vector<MprisBus::Player> &players)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_players.begin(); it != m_players.end();) {
        const bool present = std::any_of(players.begin(), players.end(),
            [&](const MprisBus::Player &p) { return p.owner == it->second.owner; });
        it = present ? std::next(it) : m_players.erase(it);
    }
}

QString MprisWindowSystem::ownerOf(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_players.find(window);
    return it == m_players.end() ? QString() : it->second.owner;
}

// "N. Artist - Title - Winamp", then " [Paused]" or " [Stopped]", in Latin-1.
std::string MprisWindowSystem::composeText(
    WindowHandle window, const QString &owner, const Deadline &deadline)
{
    const auto all = m_bus.properties(owner, MprisBus::PlayerInterface, deadline);
    if (!all)
        return {};
    const QVariantMap metadata = all->value(QStringLiteral("Metadata")).toMap();
    const WinampStatus &status
        = findWinampStatus(all->value(QStringLiteral("PlaybackStatus")).toString());
    const int index = playlistIndex(window, owner, metadata, deadline);
    const QString text = QString::number(index + 1) + QStringLiteral(". ") + trackName(metadata)
        + QStringLiteral(" - Winamp") + QLatin1String(status.titleMarker);
    return toLatin1Text(text, MaxWindowText);
}

std::optional<QVariantMap> MprisWindowSystem::metadata(
    const QString &owner, const Deadline &deadline)
{
    const auto value = m_bus.property(owner, MprisBus::PlayerInterface, "Metadata", deadline);
    if (!value)
        return std::nullopt;
    return value->toMap();
}

// The track's index in the TrackList where the player has one, else its track number - 1,
// else a count of the track changes seen.
int MprisWindowSystem::playlistIndex(WindowHandle window, const QString &owner,
    const QVariantMap &metadata, const Deadline &deadline)
{
    int hasTrackList = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_players.find(window);
        if (it == m_players.end())
            return 0;
        hasTrackList = it->second.hasTrackList;
    }
    if (hasTrackList < 0) {
        const auto value = m_bus.property(owner, MprisBus::RootInterface, "HasTrackList", deadline);
        if (value) {
            hasTrackList = value->toBool() ? 1 : 0;
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_players.find(window);
            if (it != m_players.end())
                it->second.hasTrackList = hasTrackList;
        }
    }
    if (hasTrackList == 1) {
        const auto tracks = m_bus.property(owner, MprisBus::TrackListInterface, "Tracks", deadline);
        const QString id = metadata.value(QStringLiteral("mpris:trackid")).toString();
        const int index = tracks && !id.isEmpty() ? int(tracks->toStringList().indexOf(id)) : -1;
        if (index >= 0)
            return index;
    }
    bool ok = false;
    const int number = metadata.value(QStringLiteral("xesam:trackNumber")).toInt(&ok);
    if (ok && number > 0)
        return number - 1;
    return countedIndex(window, metadata);
}

int MprisWindowSystem::countedIndex(WindowHandle window, const QVariantMap &metadata)
{
    const QString identity = trackIdentity(metadata);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_players.find(window);
    if (it == m_players.end())
        return 0;
    PlayerState &state = it->second;
    if (state.lastTrack != identity) {
        if (!state.lastTrack.isNull())
            ++state.trackCount;
        state.lastTrack = identity;
    }
    return state.trackCount;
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
    m_bus.call(owner, MprisBus::PlayerInterface, row->method, arguments, deadline);
    return 0;
}

std::intptr_t MprisWindowSystem::status(
    WindowHandle, const QString &owner, std::uintptr_t, const Deadline &deadline)
{
    const auto value = m_bus.property(owner, MprisBus::PlayerInterface, "PlaybackStatus", deadline);
    return value ? findWinampStatus(value->toString()).status : 0;
}

std::intptr_t MprisWindowSystem::positionMs(
    WindowHandle, const QString &owner, std::uintptr_t, const Deadline &deadline)
{
    const auto value = m_bus.property(owner, MprisBus::PlayerInterface, "Position", deadline);
    return value ? std::intptr_t(value->toLongLong() / 1000) : 0;
}

std::intptr_t MprisWindowSystem::lengthS(
    WindowHandle, const QString &owner, std::uintptr_t, const Deadline &deadline)
{
    const auto md = metadata(owner, deadline);
    return md ? std::intptr_t(md->value(QStringLiteral("mpris:length")).toLongLong() / 1000000) : 0;
}

std::intptr_t MprisWindowSystem::volume(
    WindowHandle, const QString &owner, std::uintptr_t, const Deadline &deadline)
{
    const auto value = m_bus.property(owner, MprisBus::PlayerInterface, "Volume", deadline);
    return value ? std::intptr_t(std::lround(std::clamp(value->toDouble(), 0.0, 1.0) * 255)) : 0;
}

std::intptr_t MprisWindowSystem::setVolume(
    WindowHandle, const QString &owner, std::uintptr_t wParam, const Deadline &deadline)
{
    const double value = double(std::min<std::uintptr_t>(wParam, 255)) / 255.0;
    m_bus.setProperty(owner, MprisBus::PlayerInterface, "Volume", value, deadline);
    return 0;
}

std::intptr_t MprisWindowSystem::playlistPosition(
    WindowHandle window, const QString &owner, std::uintptr_t, const Deadline &deadline)
{
    const auto md = metadata(owner, deadline);
    return md ? playlistIndex(window, owner, *md, deadline) : 0;
}

std::intptr_t MprisWindowSystem::streamFigure(
    WindowHandle, const QString &owner, std::uintptr_t wParam, const Deadline &deadline)
{
    const StreamFigure *row = findStreamFigure(wParam);
    if (!row)
        return 0;
    const auto md = metadata(owner, deadline);
    if (!md)
        return 0;
    bool ok = false;
    const qlonglong value = md->value(QLatin1String(row->metadataKey)).toLongLong(&ok);
    if (!ok || value < 0)
        return 0;
    return std::intptr_t(value >= row->scaleFrom ? value / row->divisor : value);
}
