// LoopEngine: the heart of the remote-control loop, without a thread of its own. Each cycle it
// pauses one period, looks again for its three players (the music player, the Media Player and
// the TV viewer, through the player interface), polls one key and performs its action, takes one
// snapshot of the music player and hands the window's texts and the player's volume out, enters
// a new mode (clear, 'Y', level) and paints the current mode's screen from that snapshot, then
// adopts the mode a key asked for. The modes are rows
// of a table (each with its entry command and its painter), the key actions rows of another.
// During the pause it reads the key every KeySampleMs milliseconds, counted from the last key
// read, so a tap shorter than the period is not lost: a sample that brings a new code that acts
// ends the pause and the cycle acts on it at once. When the port's line is lost it closes the port
// and tries it again once a second, still refreshing the window's texts once per period. When the
// loop ends it leaves an end text on the LCD.
// RemoteThread runs it on its QThread; the engine itself uses no thread, object or signal of Qt.
#pragma once

#include "KeyPresses.h"
#include "Mode.h"
#include "Player.h"
#include "ScreenMemory.h"
#include "TitleCleanup.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DisplayUnit;
class KeyLookup;
class LocalClock;
class LoopEvents;
class SerialPort;
struct KeyAlias;
struct KeyRow;

class LoopEngine
{
public:
    // The players the modes address (owned); events receives what the loop hands out (not owned,
    // it must outlive the engine).
    LoopEngine(std::unique_ptr<PlayerSet> players, LoopEvents &events);
    ~LoopEngine();

    // Configuration, before run().
    // Milliseconds of the pause between cycles; 0 becomes 200 when the loop starts.
    void setPeriod(int milliseconds);
    // Milliseconds between two key reads during the pause; 0 reads the key once per cycle only.
    void setKeySampleMs(int milliseconds);
    // Milliseconds without any key code after which the samples come every IdleKeySampleMs
    // instead, until the next code; 0 keeps the KeySampleMs rate always.
    void setKeyIdleMs(int milliseconds);
    // Shares the port (not owned) and binds the engine's DisplayUnit to it, which clears the LCD.
    void attachPort(SerialPort &port);
    // The source of local time for the screens; nullptr restores the system clock. Not owned.
    void setClock(LocalClock *clock);
    // More codes for rows of the key table (PELOX.INI's [Keys]), replacing those given before.
    // Safe from any thread: the next poll uses them.
    void setKeyAliases(const std::vector<KeyAlias> &aliases);

    // Closes the port and opens name instead at the start of the next cycle, as a reconnect does
    // (a name that does not open is tried again once a second, as a lost line is). Safe from any
    // thread.
    void usePort(const std::string &name);

    // Runs cycles until stop is set (tested before the first cycle and after every cycle), then
    // clears the LCD and leaves the end text on it.
    void run(const std::atomic<bool> &stop);

    // State, read once run() has returned.
    std::int32_t shownTrack() const { return m_screen.shownTrack; }
    std::uint8_t level() const { return m_level; }
    int period() const { return m_period; }

private:
    using Clock = std::chrono::steady_clock;
    struct PollContext;
    using KeyActionFn = void (*)(LoopEngine &, PollContext &);
    struct ActionRow;
    struct ModeRow;
    static const ActionRow ActionRows[];
    static const ModeRow ModeRows[];

    void runCycle();
    void enterMode();
    void paintMode();
    void adoptRequest();

    // The pause between cycles, with the key samples.
    enum class Sample { Quiet, NewKey, Unanswered };
    void pauseBetweenCycles();
    // The time from one sample to the next now: KeySampleMs, or slower once the remote is idle.
    Clock::duration samplePeriod() const;
    Sample sampleKey();
    bool actsNow(std::uint32_t code) const;
    // Every key read goes through here: one exchange (a failed one reads as no key), then what it
    // means for the press going on.
    KeyPresses::Read readKey(std::uint32_t &code, int attempts, bool *answered = nullptr);

    std::uint32_t pollKey();
    const KeyRow *rowOf(std::uint32_t code) const;
    void perform(const KeyRow &row);
    void waitForSilence(std::uint32_t pressed);
    void stuckKeyNotice(std::uint32_t pressed, bool othersToo);

    Player &player(PlayerRole role) { return m_players->player(role); }
    void findPlayers();
    // This cycle's snapshot of the music player and its cleaned-up title.
    void takeSnapshot();
    void refreshStatus();
    void playerScreen();
    void analogClockScreen();
    void digitalClockScreen();
    void programMissing(bool found);
    void winampScreen();
    void tvEntry();
    void tvScreen();
    void mediaPlayerEntry();
    void mediaPlayerScreen();
    void digitalClockEntry();
    void digitModeScreen();

    void recoverLine(const std::atomic<bool> &stop);
    void sayGoodbye();
    // The port change asked for by usePort, made at a cycle's start (LoopPortChange.cpp): false
    // when the new name did not open.
    bool takePortChange();
    // One try to open the port again: the name last asked for when there is one, else the same.
    int reopenPort();

    std::unique_ptr<PlayerSet> m_players;
    LoopEvents &m_events;
    SerialPort *m_port = nullptr;
    std::unique_ptr<DisplayUnit> m_display;
    PlayerSnapshot m_snapshot; // of the music player, taken once a cycle after the key poll
    QString m_title; // the snapshot's title, cleaned up
    TitleCleaner m_titleCleaner;
    LocalClock *m_clock;
    int m_period = 0;
    int m_keySampleMs;
    int m_keyIdleMs;

    // The mode state of a run.
    Mode m_currentMode = ModeWinamp;
    Mode m_previousMode = NoMode;
    Mode m_requestedMode = NoMode;
    bool m_entryPending = true;
    std::uint32_t m_lastKey;

    // The screens' memory.
    ScreenMemory m_screen;
    std::int32_t m_shownHour = 0;
    std::int32_t m_shownMinute = 0;
    std::int32_t m_shownSecond = 0;
    std::uint8_t m_level = 255;

    // Keys and samples: the press each read belongs to, when the last read began, when the last
    // code (any) was read, a code a sample read that ended the pause (the next poll acts on it
    // instead of reading), and the last code the samples read since the last poll.
    struct KeyReads
    {
        KeyPresses presses;
        Clock::time_point lastRead {};
        Clock::time_point lastCode {};
        std::uint32_t sampled = KeyPresses::NoKey;
        std::uint32_t sampledSincePoll = KeyPresses::NoKey;
    };
    KeyReads m_keyReads;

    // The lookup of key codes, replaced whole by setKeyAliases, searched under its lock.
    mutable std::mutex m_keysLock;
    std::unique_ptr<KeyLookup> m_keys;

    // The port name usePort asked for and the loop has not yet opened.
    std::mutex m_portChangeLock;
    std::optional<std::string> m_portChange;
    std::optional<std::string> portChange();
};
