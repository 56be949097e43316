// Player: one media player as the loop and the window drive it, named by what is done and shown
// rather than by any program's messages. An action is one word of a small vocabulary (play/pause,
// next, seek 5 s, volume up, ...); a snapshot is what the LCD and the window show of the player
// at one moment (the track's identity and title, its place in the list, the status, position and
// length, the stream figures, the volume, the player's name). On Windows the program controllers
// implement it with their window messages; on Linux the MPRIS bridge implements it from its
// mirror of the players. A PlayerSet holds the three players the loop's modes address. Each
// thread keeps its own set; an instance is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class PlayerAction : std::uint8_t {
    PlayPause, // pause a playing or paused player, start any other
    Play,
    Pause,
    Stop,
    Next,
    Previous,
    SeekForward, // 5 s
    SeekBack, // 5 s
    ToggleShuffle,
    FullScreen,
    VolumeUp,
    VolumeDown,
    Mute, // toggled
    ChannelUp,
    ChannelDown,
    // The older Media Player's Update Info command, which the window's button sends; only that
    // program has it.
    UpdateInfo,
};

// The status numbers the window's status line shows (a player may also give others).
constexpr std::int32_t StatusStopped = 0;
constexpr std::int32_t StatusPlaying = 1;
constexpr std::int32_t StatusPaused = 3;

struct PlayerSnapshot
{
    bool found = false;
    // Differs for every track the player plays, and for another player or the same one started
    // again, whatever the track's number; empty while the player has no track.
    std::string trackIdentity;
    // The track's title in Latin-1 bytes, before the display clean-up (cleanTitle).
    std::string title;
    std::int32_t trackNumber = 1; // the place in the playlist, counted from 1
    std::int32_t status = StatusStopped;
    std::int32_t positionMs = 0;
    std::int32_t lengthS = 0;
    std::int32_t sampleRate = 0; // kHz
    std::int32_t bitRate = 0; // kbit/s
    std::int32_t channels = 0;
    std::int32_t volume = 127; // 0-255: the player's own where it tells it, else the one kept
    bool muted = false;
    // The followed player's name where there is a choice of players; empty otherwise.
    std::string name;
};

class Player
{
public:
    virtual ~Player() = default;
    // Looks for the player again (once a cycle): it may have gone, come back or changed.
    virtual void find() = 0;
    virtual bool isFound() const = 0;
    // What the player cannot do, it ignores.
    virtual void perform(PlayerAction action) = 0;
    // 0-255.
    virtual void setVolume(std::int32_t volume) = 0;
    virtual PlayerSnapshot snapshot() = 0;
    // The volume (0-255) as this instance last read or set it, asking the player nothing.
    virtual std::int32_t volume() = 0;
    // Why the last find() found nothing, in a few words for the user ("no D-Bus session bus");
    // empty where the player cannot tell.
    virtual std::string absenceReason() { return {}; }
};

// The players the loop's modes address: the music player of the main mode, and the Media
// Player's and the TV viewer's modes.
enum class PlayerRole : std::uint8_t { Music, MediaPlayer, Tv };
constexpr int PlayerRoles = 3;

class PlayerSet
{
public:
    virtual ~PlayerSet() = default;
    virtual Player &player(PlayerRole role) = 0;
};

// A new set of the platform's own players (the program windows on Windows, MPRIS on Linux),
// chosen by CMake.
std::unique_ptr<PlayerSet> makePlatformPlayers();
