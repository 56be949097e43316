// The three window players: each a table from the actions to its controller's operations, and
// Winamp's snapshot from its queries and window text.
#include "WindowPlayers.h"

#include "MediaPlayerControl.h"
#include "TvViewerControl.h"
#include "WinampControl.h"

#include <cstdio>

namespace {
// One row of a controller's actions; an action without a row is ignored.
template<typename Control> struct ActionRow
{
    PlayerAction action;
    void (Control::*perform)();
};

template<typename Control, std::size_t N>
void performFrom(const ActionRow<Control> (&rows)[N], Control &control, PlayerAction action)
{
    for (const ActionRow<Control> &row : rows) {
        if (row.action == action) {
            (control.*row.perform)();
            return;
        }
    }
}

using W = WinampControl;
constexpr ActionRow<W> WinampActions[] = {
    { PlayerAction::PlayPause, &W::playPause },
    { PlayerAction::Previous, &W::previous },
    { PlayerAction::Next, &W::next },
    { PlayerAction::Stop, &W::stop },
    { PlayerAction::SeekForward, &W::seekForward },
    { PlayerAction::SeekBack, &W::seekBack },
    { PlayerAction::ToggleShuffle, &W::toggleShuffle },
    { PlayerAction::FullScreen, &W::full },
    { PlayerAction::VolumeUp, &W::volumeUp },
    { PlayerAction::VolumeDown, &W::volumeDown },
    { PlayerAction::Mute, &W::toggleMute },
};

using M = MediaPlayerControl;
constexpr ActionRow<M> MediaPlayerActions[] = {
    { PlayerAction::Play, &M::play },
    { PlayerAction::Pause, &M::pause },
    { PlayerAction::Stop, &M::stop },
    { PlayerAction::Previous, &M::previous },
    { PlayerAction::Next, &M::next },
    { PlayerAction::VolumeUp, &M::volumeUp },
    { PlayerAction::VolumeDown, &M::volumeDown },
    { PlayerAction::Mute, &M::mute },
    { PlayerAction::UpdateInfo, &M::updateInfo },
};

using T = TvViewerControl;
constexpr ActionRow<T> TvActions[] = {
    { PlayerAction::ChannelUp, &T::channelUp },
    { PlayerAction::ChannelDown, &T::channelDown },
    { PlayerAction::VolumeUp, &T::volumeUp },
    { PlayerAction::VolumeDown, &T::volumeDown },
    { PlayerAction::Mute, &T::mute },
    { PlayerAction::FullScreen, &T::full },
};

class WinampPlayer final : public Player
{
public:
    explicit WinampPlayer(WindowSystem &windowSystem)
        : m_control(windowSystem)
    {
    }
    void find() override { m_control.findWindow(); }
    bool isFound() const override { return m_control.isFound(); }
    void perform(PlayerAction action) override
    {
        // A step goes from the volume Winamp has now, wherever it was set.
        if (action == PlayerAction::VolumeUp || action == PlayerAction::VolumeDown)
            m_control.followPlayerVolume();
        performFrom(WinampActions, m_control, action);
    }
    void setVolume(std::int32_t volume) override { m_control.setVolume(volume); }
    PlayerSnapshot snapshot() override;
    std::int32_t volume() override { return m_control.volume; }

private:
    WinampControl m_control;
};

// Winamp is asked in this order; a track is told by the window, its place and its title.
PlayerSnapshot WinampPlayer::snapshot()
{
    PlayerSnapshot s;
    s.found = m_control.isFound();
    s.title = WinampControl::trackTitleOf(m_control.windowText());
    s.sampleRate = m_control.sampleRate();
    s.bitRate = m_control.bitRate();
    s.channels = m_control.channels();
    s.positionMs = m_control.positionMs();
    s.lengthS = m_control.lengthS();
    m_control.trackAndStatus(&s.trackNumber, &s.status);
    m_control.followPlayerVolume();
    s.volume = m_control.volume;
    s.muted = m_control.muted == 1;
    if (s.found) {
        char place[40];
        std::snprintf(place, sizeof place,
            "%llx:%d:", static_cast<unsigned long long>(m_control.window), s.trackNumber);
        s.trackIdentity = place + s.title;
    }
    return s;
}

// The other two programs tell nothing but whether they are there.
template<typename Control, std::size_t N> class CommandPlayer final : public Player
{
public:
    CommandPlayer(WindowSystem &windowSystem, const ActionRow<Control> (&actions)[N])
        : m_control(windowSystem)
        , m_actions(actions)
    {
    }
    void find() override { m_control.findWindow(); }
    bool isFound() const override { return m_control.isFound(); }
    void perform(PlayerAction action) override { performFrom(m_actions, m_control, action); }
    void setVolume(std::int32_t) override { }
    std::int32_t volume() override { return PlayerSnapshot {}.volume; }
    PlayerSnapshot snapshot() override
    {
        PlayerSnapshot s;
        s.found = m_control.isFound();
        return s;
    }

private:
    Control m_control;
    const ActionRow<Control> (&m_actions)[N];
};

class WindowPlayerSet final : public PlayerSet
{
public:
    explicit WindowPlayerSet(WindowSystem &windowSystem)
        : m_winamp(windowSystem)
        , m_mediaPlayer(windowSystem, MediaPlayerActions)
        , m_tv(windowSystem, TvActions)
    {
    }
    Player &player(PlayerRole role) override
    {
        Player *const players[PlayerRoles] = { &m_winamp, &m_mediaPlayer, &m_tv };
        return *players[static_cast<int>(role)];
    }

private:
    WinampPlayer m_winamp;
    CommandPlayer<M, std::size(MediaPlayerActions)> m_mediaPlayer;
    CommandPlayer<T, std::size(TvActions)> m_tv;
};
} // namespace

std::unique_ptr<PlayerSet> makeWindowPlayers(WindowSystem &windowSystem)
{
    return std::make_unique<WindowPlayerSet>(windowSystem);
}

std::unique_ptr<PlayerSet> makePlayers(WindowSystem *windowSystem)
{
    if (!windowSystem)
        windowSystem = installedWindowSystem();
    return windowSystem ? makeWindowPlayers(*windowSystem) : makePlatformPlayers();
}
