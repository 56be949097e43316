// The MPRIS bridge: the faces' searches and Winamp's queries answered from the mirror, and the
// faces' commands sent to the players, one call each. A window handle is a mirrored player's
// handle and a face's number together, so one player can show two faces.
#include "MprisWindowSystem.h"

#include "PlayerChoice.h"
#include "WinampMessages.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Winamp's WM_USER 122 with this wParam asks for the volume instead of setting it.
constexpr std::uintptr_t VolumeQuery = std::uintptr_t(-666);
// The Media Player's and the TV viewer's volume step.
constexpr double VolumeStep = 1.0 / 16;

constexpr WindowHandle FaceSlots = 4;

// How long a stream-figure query waits, once per track, for its file to be read.
constexpr std::chrono::milliseconds FileFigureWait { 30 };

WindowHandle windowOf(WindowHandle player, std::size_t face)
{
    return player * FaceSlots + face;
}

WindowHandle playerOf(WindowHandle window)
{
    return window / FaceSlots;
}

std::size_t faceIndexOf(WindowHandle window)
{
    return std::size_t(window % FaceSlots);
}
} // namespace

// What each command does: a Player method, or one of the handlers for what takes more.
const MprisWindowSystem::ActionRow MprisWindowSystem::Actions[] = {
    { FaceAction::Previous, "Previous", 0, nullptr },
    { FaceAction::Play, "Play", 0, nullptr },
    { FaceAction::PlayPause, "PlayPause", 0, nullptr },
    { FaceAction::Pause, "Pause", 0, nullptr },
    { FaceAction::Stop, "Stop", 0, nullptr },
    { FaceAction::Next, "Next", 0, nullptr },
    { FaceAction::SeekForward, "Seek", 5000000, nullptr },
    { FaceAction::SeekBack, "Seek", -5000000, nullptr },
    { FaceAction::VolumeUp, nullptr, 0, &MprisWindowSystem::stepVolumeUp },
    { FaceAction::VolumeDown, nullptr, 0, &MprisWindowSystem::stepVolumeDown },
    { FaceAction::Mute, nullptr, 0, &MprisWindowSystem::toggleMute },
    { FaceAction::Fullscreen, nullptr, 0, &MprisWindowSystem::toggleFullscreen },
};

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
    std::size_t index = 0; // with no class, only Winamp's face is found, by its title
    if (className && !faceOfClass(className, &index))
        return 0;
    const Face &f = face(index);
    const WindowHandle player = choosePlayer(f);
    if (!player)
        return 0;
    const WindowHandle window = windowOf(player, index);
    if (f.hasTextAndQueries)
        prefetchFileFigures(window);
    if (!title || (f.title && std::strcmp(title, f.title) == 0))
        return window;
    return f.hasTextAndQueries && windowText(window) == title ? window : 0;
}

// A new track's file is read as soon as a search finds its player, so that its figures are known
// by the time the loop asks for them.
void MprisWindowSystem::prefetchFileFigures(WindowHandle window)
{
    QString url;
    fromMirror(targetOf(window), [&](PlayerState &p, PlayerState::Clock::time_point) {
        if (!p.metadata().contains(QStringLiteral("xesam:audioSampleRate")))
            url = p.metadata().value(QStringLiteral("xesam:url")).toString();
        return 0;
    });
    TrackFileFigures::Figures figures;
    if (!url.isEmpty())
        m_fileFigures.figuresOf(url, figures);
}

std::string MprisWindowSystem::windowText(WindowHandle window)
{
    std::string text;
    const Target target = targetOf(window);
    if (!target.face || !target.face->hasTextAndQueries)
        return text;
    fromMirror(target, [&](PlayerState &p, PlayerState::Clock::time_point) {
        text = p.windowText();
        return 0;
    });
    return text;
}

std::intptr_t MprisWindowSystem::sendMessage(
    WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const Target target = targetOf(window);
    if (target.owner.isEmpty())
        return 0;
    const Deadline deadline(m_options.limit);
    if (message == WM_COMMAND_MESSAGE) {
        command(window, target, wParam, deadline);
        return 0;
    }
    if (message != WM_USER_MESSAGE || !target.face->hasTextAndQueries)
        return 0;
    for (const QueryRow &row : Queries) {
        if (row.lParam == lParam && (row.anyWParam || row.wParam == wParam))
            return (this->*row.query)(target, wParam, deadline);
    }
    return 0;
}

std::string MprisWindowSystem::absenceReason()
{
    if (!m_mirror.ready())
        return "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS unset, or nothing answers there)";
    if (m_mirror.players().empty())
        return "no MPRIS player on the session bus";
    const Face &winamp = face(0);
    const QString wanted = wantedPlayer(winamp);
    if (!wanted.isEmpty() && !choosePlayer(winamp))
        return "no MPRIS player " + (QLatin1String(MprisBus::BusNamePrefix) + wanted).toStdString()
            + " on the session bus (PELOX.INI [Linux] Player=" + wanted.toStdString() + ")";
    return {};
}

QString MprisWindowSystem::wantedPlayer(const Face &f) const
{
    return m_options.setting ? m_options.setting(f.settingKey).trimmed() : QString();
}

WindowHandle MprisWindowSystem::choosePlayer(const Face &f)
{
    const QString wanted = wantedPlayer(f);
    if (wanted.isEmpty() && !f.choosesWithoutSetting)
        return 0;
    if (!m_mirror.ready())
        return 0;
    const std::vector<MprisMirror::Summary> players = m_mirror.players();
    if (players.empty())
        return 0;
    return ::choosePlayer(players, wanted);
}

MprisWindowSystem::Target MprisWindowSystem::targetOf(WindowHandle window)
{
    Target target;
    const std::size_t index = faceIndexOf(window);
    if (index >= faceCount())
        return target;
    target.face = &face(index);
    target.player = playerOf(window);
    target.owner = m_mirror.ownerOf(target.player);
    return target;
}

std::intptr_t MprisWindowSystem::fromMirror(const Target &target,
    const std::function<std::intptr_t(PlayerState &, PlayerState::Clock::time_point)> &read)
{
    // A player that has just let a call time out is treated as hung: it shows nothing.
    if (target.owner.isEmpty() || m_bus.quiet(target.owner))
        return 0;
    std::intptr_t answer = 0;
    m_mirror.withPlayer(target.player,
        [&](PlayerState &p, PlayerState::Clock::time_point now) { answer = read(p, now); });
    return answer;
}

void MprisWindowSystem::command(
    WindowHandle window, const Target &target, std::uintptr_t wParam, const Deadline &deadline)
{
    const FaceCommand *command = findFaceCommand(*target.face, wParam);
    if (!command)
        return;
    for (const ActionRow &row : Actions) {
        if (row.action != command->action)
            continue;
        if (row.handler) {
            (this->*row.handler)(window, target, deadline);
            return;
        }
        QVariantList arguments;
        if (row.seekUs != 0)
            arguments.append(qlonglong(row.seekUs));
        // What the player announces before its answer is in the mirror once the call returns.
        if (m_bus.call(target.owner, MprisBus::PlayerInterface, row.method, arguments, deadline)) {
            m_mirror.markActive(target.player);
            m_mirror.settle(deadline);
        }
        return;
    }
}

void MprisWindowSystem::setVolumeTo(const Target &target, double volume, const Deadline &deadline)
{
    const double value = std::clamp(volume, 0.0, 1.0);
    if (!m_bus.setProperty(target.owner, MprisBus::PlayerInterface, "Volume", value, deadline))
        return;
    // Some players announce no Volume change: the mirror holds what was set until the player's
    // own word (a signal now, or the next full read) says otherwise.
    m_mirror.withPlayer(target.player,
        [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyVolume(value); });
    m_mirror.settle(deadline);
}

double MprisWindowSystem::volumeOf(const Target &target, bool *known)
{
    double volume = 0;
    *known = m_mirror.withPlayer(target.player,
        [&](PlayerState &p, PlayerState::Clock::time_point) { volume = p.volume(); });
    return volume;
}

// The volume steps start from the player's own volume, and end a mute.
void MprisWindowSystem::stepVolume(
    WindowHandle window, const Target &target, double step, const Deadline &deadline)
{
    bool known = false;
    const double volume = volumeOf(target, &known);
    if (!known)
        return;
    forgetKeptVolume(window);
    setVolumeTo(target, volume + step, deadline);
}

void MprisWindowSystem::stepVolumeUp(
    WindowHandle window, const Target &target, const Deadline &deadline)
{
    stepVolume(window, target, VolumeStep, deadline);
}

void MprisWindowSystem::stepVolumeDown(
    WindowHandle window, const Target &target, const Deadline &deadline)
{
    stepVolume(window, target, -VolumeStep, deadline);
}

void MprisWindowSystem::forgetKeptVolume(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(m_muteMutex);
    m_keptVolume.erase(window);
}

// Mute sets the volume to 0 and keeps the one it had; the next mute gives it back.
void MprisWindowSystem::toggleMute(
    WindowHandle window, const Target &target, const Deadline &deadline)
{
    bool known = false;
    const double volume = volumeOf(target, &known);
    if (!known)
        return;
    double restored = 0;
    {
        std::lock_guard<std::mutex> lock(m_muteMutex);
        const auto kept = m_keptVolume.find(window);
        if (kept != m_keptVolume.end()) {
            restored = kept->second;
            m_keptVolume.erase(kept);
        } else {
            m_keptVolume[window] = volume;
        }
    }
    setVolumeTo(target, restored, deadline);
}

// Only where the player says it can; otherwise the key does nothing.
void MprisWindowSystem::toggleFullscreen(
    WindowHandle, const Target &target, const Deadline &deadline)
{
    bool can = false;
    bool fullscreen = false;
    m_mirror.withPlayer(target.player, [&](PlayerState &p, PlayerState::Clock::time_point) {
        can = p.canSetFullscreen();
        fullscreen = p.fullscreen();
    });
    if (!can)
        return;
    if (m_bus.setProperty(
            target.owner, MprisBus::RootInterface, "Fullscreen", !fullscreen, deadline))
        m_mirror.settle(deadline);
}

std::intptr_t MprisWindowSystem::status(const Target &target, std::uintptr_t, const Deadline &)
{
    return fromMirror(target, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(findWinampStatus(p.playbackStatus()).status);
    });
}

std::intptr_t MprisWindowSystem::positionMs(const Target &target, std::uintptr_t, const Deadline &)
{
    return fromMirror(target, [](PlayerState &p, PlayerState::Clock::time_point now) {
        return std::intptr_t(p.positionUs(now) / 1000);
    });
}

std::intptr_t MprisWindowSystem::lengthS(const Target &target, std::uintptr_t, const Deadline &)
{
    return fromMirror(target, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(p.lengthUs() / 1000000);
    });
}

// -1 while the player's volume is not known (not read yet, published by no property, or the
// player left alone after a time-out), so that a caller can tell it from a volume of 0.
std::intptr_t MprisWindowSystem::volume(const Target &target, std::uintptr_t, const Deadline &)
{
    if (target.owner.isEmpty() || m_bus.quiet(target.owner))
        return -1;
    std::intptr_t answer = -1;
    m_mirror.withPlayer(target.player, [&](PlayerState &p, PlayerState::Clock::time_point) {
        if (p.volumeKnown())
            answer = std::intptr_t(std::lround(std::clamp(p.volume(), 0.0, 1.0) * 255));
    });
    return answer;
}

std::intptr_t MprisWindowSystem::setVolume(
    const Target &target, std::uintptr_t wParam, const Deadline &deadline)
{
    // Winamp's own volume, which its controller keeps: the value as it is, 0-255.
    setVolumeTo(target, double(std::min<std::uintptr_t>(wParam, 255)) / 255.0, deadline);
    return 0;
}

std::intptr_t MprisWindowSystem::playlistPosition(
    const Target &target, std::uintptr_t, const Deadline &)
{
    return fromMirror(target, [](PlayerState &p, PlayerState::Clock::time_point) {
        return std::intptr_t(p.playlistIndex());
    });
}

std::intptr_t MprisWindowSystem::streamFigure(
    const Target &target, std::uintptr_t wParam, const Deadline &)
{
    const StreamFigure *row = findStreamFigure(wParam);
    if (!row)
        return 0;
    QString url; // of a track whose player does not publish this figure
    const std::intptr_t published
        = fromMirror(target, [row, &url](PlayerState &p, PlayerState::Clock::time_point) {
              if (!p.metadata().contains(QLatin1String(row->metadataKey))) {
                  url = p.metadata().value(QStringLiteral("xesam:url")).toString();
                  return std::intptr_t(0);
              }
              const qint64 value = p.streamFigure(row->wParam);
              return std::intptr_t(value >= row->scaleFrom ? value / row->divisor : value);
          });
    if (url.isEmpty())
        return published;
    // The LCD shows a track's sample rate and channels once, as the track begins: worth a short
    // wait for a file being read, once per track.
    TrackFileFigures::Figures figures;
    if (!m_fileFigures.figuresOf(url, figures, FileFigureWait))
        return 0; // still being read: a later query has it
    return std::intptr_t(figures.*(row->fileFigure) / row->fileDivisor);
}
