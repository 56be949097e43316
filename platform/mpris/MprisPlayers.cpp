// The MPRIS players: the roles' table, the actions' table, the volume kept and followed, and the
// snapshot read from the mirror.
#include "MprisPlayers.h"

#include "Latin1Text.h"
#include "PlayerChoice.h"
#include "StreamFigures.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::int32_t VolumeStep = 16;
constexpr std::int32_t VolumeMax = 255;
constexpr std::int32_t StartVolume = 127;
// How long a snapshot waits, once per track, for the stream figures read from the track's file.
constexpr std::chrono::milliseconds FileFigureWait { 30 };
// The longest title kept, in bytes: as much as a window text holds on Windows.
constexpr std::size_t MaxTitleBytes = 1023;

struct RoleRow
{
    PlayerRole role;
    const char *settingKey; // PELOX.INI key naming its player by bus-name suffix
    bool choosesWithoutSetting; // an empty key follows the most recently active player
    bool fullScreen; // its full-screen key toggles the player's Fullscreen, where it can
};
constexpr RoleRow Roles[] = {
    { PlayerRole::Music, "Linux/Player", true, false },
    { PlayerRole::MediaPlayer, "Linux/MediaPlayer", false, false },
    { PlayerRole::Tv, "Linux/Tv", false, true },
};

// The actions that are one method of the Player interface. PlayPause, the volume, mute and full
// screen take more and have handlers of their own.
struct MethodRow
{
    PlayerAction action;
    const char *method;
    qlonglong seekUs; // Seek's offset
};
constexpr MethodRow Methods[] = {
    { PlayerAction::Play, "Play", 0 },
    { PlayerAction::Pause, "Pause", 0 },
    { PlayerAction::Stop, "Stop", 0 },
    { PlayerAction::Next, "Next", 0 },
    { PlayerAction::Previous, "Previous", 0 },
    { PlayerAction::SeekForward, "Seek", 5000000 },
    { PlayerAction::SeekBack, "Seek", -5000000 },
    // A channel is a track of the player's list.
    { PlayerAction::ChannelUp, "Next", 0 },
    { PlayerAction::ChannelDown, "Previous", 0 },
};

struct StatusRow
{
    const char *playbackStatus;
    std::int32_t status;
};
constexpr StatusRow Statuses[] = {
    { "Playing", StatusPlaying },
    { "Paused", StatusPaused },
};

std::int32_t statusOf(const QString &playbackStatus)
{
    for (const StatusRow &row : Statuses) {
        if (playbackStatus == QLatin1String(row.playbackStatus))
            return row.status;
    }
    return StatusStopped;
}

// The stream figures in the order the snapshot holds them.
enum Figure : std::uintptr_t { SampleRate, BitRate, Channels };

class MprisPlayer final : public Player
{
public:
    MprisPlayer(MprisBridge &bridge, const RoleRow &role)
        : m_bridge(bridge)
        , m_role(role)
    {
    }
    void find() override;
    bool isFound() const override { return m_handle != 0; }
    void perform(PlayerAction action) override;
    void setVolume(std::int32_t volume) override;
    PlayerSnapshot snapshot() override;
    std::int32_t volume() override
    {
        followPlayerVolume();
        return m_volume;
    }
    std::string absenceReason() override
    {
        return m_role.choosesWithoutSetting || !m_bridge.wantedPlayer(m_role.settingKey).isEmpty()
            ? m_bridge.absenceReason(m_role.settingKey)
            : std::string();
    }

private:
    void prefetchFileFigures();
    bool call(const char *method, const QVariantList &arguments);
    bool writeProperty(const char *interface, const char *name, const QVariant &value);
    void followPlayerVolume();
    void sendVolume();
    void playPause();
    void stepVolume(std::int32_t step);
    void toggleMute();
    void toggleFullScreen();
    std::int32_t figure(PlayerState &p, Figure which, QString &fileUrl);

    MprisBridge &m_bridge;
    const RoleRow &m_role;
    PlayerHandle m_handle = 0; // the mirror's handle of the player followed
    QString m_owner;
    QString m_name; // its bus name without the MPRIS prefix
    std::int32_t m_volume = StartVolume;
    bool m_muted = false;
};

void MprisPlayer::find()
{
    m_handle = 0;
    m_owner.clear();
    m_name.clear();
    const QString wanted = m_bridge.wantedPlayer(m_role.settingKey);
    if (wanted.isEmpty() && !m_role.choosesWithoutSetting)
        return;
    MprisMirror &mirror = m_bridge.mirror();
    if (!mirror.ready())
        return;
    const std::vector<MprisMirror::Summary> players = mirror.players();
    m_handle = choosePlayer(players, wanted);
    for (const MprisMirror::Summary &p : players) {
        if (p.handle == m_handle)
            m_name = p.busName.mid(int(std::strlen(MprisBus::BusNamePrefix)));
    }
    if (m_handle) {
        m_owner = mirror.ownerOf(m_handle);
        prefetchFileFigures();
    }
}

// A new track's file is read as soon as a search finds its player, so that its figures are known
// by the time the loop asks for them.
void MprisPlayer::prefetchFileFigures()
{
    QString url;
    m_bridge.mirror().withPlayer(m_handle, [&](PlayerState &p, PlayerState::Clock::time_point) {
        if (!p.metadata().contains(QStringLiteral("xesam:audioSampleRate")))
            url = p.metadata().value(QStringLiteral("xesam:url")).toString();
    });
    TrackFileFigures::Figures figures;
    if (!url.isEmpty())
        m_bridge.fileFigures().figuresOf(url, figures);
}

bool MprisPlayer::call(const char *method, const QVariantList &arguments)
{
    const Deadline deadline(m_bridge.options().limit);
    if (!m_bridge.bus().call(m_owner, MprisBus::PlayerInterface, method, arguments, deadline))
        return false;
    m_bridge.mirror().markActive(m_handle);
    // What the player announces before its answer is in the mirror once the call returns.
    m_bridge.mirror().settle(deadline);
    return true;
}

bool MprisPlayer::writeProperty(const char *interface, const char *name, const QVariant &value)
{
    const Deadline deadline(m_bridge.options().limit);
    if (!m_bridge.bus().setProperty(m_owner, interface, name, value, deadline))
        return false;
    m_bridge.mirror().markActive(m_handle);
    m_bridge.mirror().settle(deadline);
    return true;
}

void MprisPlayer::perform(PlayerAction action)
{
    if (m_owner.isEmpty())
        return;
    switch (action) {
    case PlayerAction::PlayPause:
        return playPause();
    case PlayerAction::VolumeUp:
        return stepVolume(VolumeStep);
    case PlayerAction::VolumeDown:
        return stepVolume(-VolumeStep);
    case PlayerAction::Mute:
        return toggleMute();
    case PlayerAction::FullScreen:
        return toggleFullScreen();
    default:
        break;
    }
    for (const MethodRow &row : Methods) {
        if (row.action != action)
            continue;
        QVariantList arguments;
        if (row.seekUs != 0)
            arguments.append(row.seekUs);
        call(row.method, arguments);
        return;
    }
}

// A playing or paused player toggles (MPRIS Pause would leave a paused one paused); any other
// starts.
void MprisPlayer::playPause()
{
    std::int32_t status = StatusStopped;
    m_bridge.mirror().withPlayer(m_handle, [&](PlayerState &p, PlayerState::Clock::time_point) {
        status = statusOf(p.playbackStatus());
    });
    call(status == StatusStopped ? "Play" : "PlayPause", {});
}

// Unmuted, the player's own volume is the one kept, wherever it was set. Muted, the player was
// set to 0: a volume above it was set elsewhere, which ends the mute.
void MprisPlayer::followPlayerVolume()
{
    if (!m_handle)
        return;
    m_bridge.mirror().withPlayer(m_handle, [&](PlayerState &p, PlayerState::Clock::time_point) {
        if (!p.volumeKnown())
            return;
        const auto volume = std::int32_t(std::lround(std::clamp(p.volume(), 0.0, 1.0) * VolumeMax));
        if (m_muted && volume == 0)
            return;
        m_volume = volume;
        m_muted = false;
    });
}

void MprisPlayer::sendVolume()
{
    const double value = m_muted ? 0.0 : double(m_volume) / VolumeMax;
    if (!writeProperty(MprisBus::PlayerInterface, "Volume", value))
        return;
    // Some players announce no Volume change: the mirror holds what was set until the player's
    // own word (a signal now, or the next full read) says otherwise.
    m_bridge.mirror().withPlayer(
        m_handle, [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyVolume(value); });
}

// A step moves the kept volume, muted or not; a muted player is sent 0.
void MprisPlayer::stepVolume(std::int32_t step)
{
    followPlayerVolume();
    m_volume = std::clamp(m_volume + step, 0, VolumeMax);
    sendVolume();
}

void MprisPlayer::toggleMute()
{
    followPlayerVolume();
    m_muted = !m_muted;
    sendVolume();
}

void MprisPlayer::setVolume(std::int32_t volume)
{
    if (m_owner.isEmpty())
        return;
    m_volume = volume & 0xFF;
    sendVolume();
}

// Only where the role has it and the player says it can; otherwise the key does nothing.
void MprisPlayer::toggleFullScreen()
{
    if (!m_role.fullScreen)
        return;
    bool can = false;
    bool fullscreen = false;
    m_bridge.mirror().withPlayer(m_handle, [&](PlayerState &p, PlayerState::Clock::time_point) {
        can = p.canSetFullscreen();
        fullscreen = p.fullscreen();
    });
    if (can)
        writeProperty(MprisBus::RootInterface, "Fullscreen", !fullscreen);
}

// A figure the player publishes, else (fileUrl set) the one its track's file gives.
std::int32_t MprisPlayer::figure(PlayerState &p, Figure which, QString &fileUrl)
{
    const StreamFigure *row = findStreamFigure(which);
    if (!p.metadata().contains(QLatin1String(row->metadataKey))) {
        fileUrl = p.metadata().value(QStringLiteral("xesam:url")).toString();
        return 0;
    }
    const qint64 value = p.streamFigure(which);
    return std::int32_t(value >= row->scaleFrom ? value / row->divisor : value);
}

PlayerSnapshot MprisPlayer::snapshot()
{
    PlayerSnapshot s;
    s.found = m_handle != 0;
    s.name = m_name.toStdString();
    followPlayerVolume();
    s.volume = m_volume;
    s.muted = m_muted;
    // A player that has just let a call time out is treated as hung: it shows nothing.
    if (!s.found || m_owner.isEmpty() || m_bridge.bus().quiet(m_owner))
        return s;
    QString fileUrl[3];
    m_bridge.mirror().withPlayer(m_handle, [&](PlayerState &p, PlayerState::Clock::time_point now) {
        const QString identity = p.trackIdentity();
        if (!identity.isEmpty())
            s.trackIdentity = (p.owner() + QLatin1Char('\n') + identity).toStdString();
        s.title = toLatin1Text(p.trackName(), MaxTitleBytes);
        s.trackNumber = p.playlistIndex() + 1;
        s.status = statusOf(p.playbackStatus());
        s.positionMs = std::int32_t(p.positionUs(now) / 1000);
        s.lengthS = std::int32_t(p.lengthUs() / 1000000);
        s.sampleRate = figure(p, SampleRate, fileUrl[SampleRate]);
        s.bitRate = figure(p, BitRate, fileUrl[BitRate]);
        s.channels = figure(p, Channels, fileUrl[Channels]);
    });
    std::int32_t *figures[3] = { &s.sampleRate, &s.bitRate, &s.channels };
    for (std::uintptr_t which = SampleRate; which <= Channels; ++which) {
        if (fileUrl[which].isEmpty())
            continue;
        // The LCD shows a track's sample rate and channels once, as the track begins: worth a
        // short wait for a file being read, once per track.
        TrackFileFigures::Figures read;
        if (!m_bridge.fileFigures().figuresOf(fileUrl[which], read, FileFigureWait))
            continue; // still being read: a later snapshot has it
        const StreamFigure *row = findStreamFigure(which);
        *figures[which] = std::int32_t(read.*(row->fileFigure) / row->fileDivisor);
    }
    return s;
}

class MprisPlayerSet final : public PlayerSet
{
public:
    explicit MprisPlayerSet(MprisBridge &bridge)
        : m_players { { bridge, Roles[0] }, { bridge, Roles[1] }, { bridge, Roles[2] } }
    {
    }
    Player &player(PlayerRole role) override { return m_players[static_cast<int>(role)]; }

private:
    MprisPlayer m_players[PlayerRoles];
};
} // namespace

std::unique_ptr<PlayerSet> makeMprisPlayers(MprisBridge &bridge)
{
    return std::make_unique<MprisPlayerSet>(bridge);
}
