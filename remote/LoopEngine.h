// LoopEngine: the heart of the remote-control loop, without a thread of its own. Each cycle it
// pauses one period, looks again for the Winamp, Media Player and TV viewer windows, polls one key
// and performs its action, hands the window's two texts out, enters a new mode (clear, 'Y', level)
// and paints the current mode's screen, then adopts the mode a key asked for. The modes are rows
// of a table (each with its entry command and its painter), the key actions rows of another.
// During the pause it reads the key every KeySampleMs milliseconds, counted from the last key
// read, so a tap shorter than the period is not lost: a sample that brings a new code that acts
// ends the pause and the cycle acts on it at once. When the port's line is lost it closes the port
// and tries it again once a second, still refreshing the window's texts once per period.
// RemoteThread runs it on its QThread; the engine itself uses no thread, object or signal of Qt.
#pragma once

#include "Mode.h"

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
class MediaPlayerControl;
class SerialPort;
class TvViewerControl;
class WinampControl;
class WindowSystem;
struct KeyAlias;
struct KeyRow;

class LoopEngine
{
public:
    // Every controller uses windowSystem; events receives what the loop hands out. Neither is
    // owned; both must outlive the engine.
    LoopEngine(WindowSystem &windowSystem, LoopEvents &events);
    ~LoopEngine();

    // Configuration, before run().
    // Milliseconds of the pause between cycles; 0 becomes 200 when the loop starts.
    void setPeriod(int milliseconds);
    // Milliseconds between two key reads during the pause; 0 reads the key once per cycle only.
    void setKeySampleMs(int milliseconds);
    // Shares the port (not owned) and binds the engine's DisplayUnit to it, which clears the LCD.
    void attachPort(SerialPort &port);
    bool attached() const { return m_display != nullptr; }
    // The source of local time for the screens; nullptr restores the system clock. Not owned.
    void setClock(LocalClock *clock);
    // More codes for rows of the key table (PELOX.INI's [Keys]), replacing those given before.
    // Safe from any thread: the next poll uses them.
    void setKeyAliases(const std::vector<KeyAlias> &aliases);

    // Closes the port and opens name instead at the start of the next cycle, as a reconnect does
    // (a name that does not open is tried again once a second, as a lost line is). Safe from any
    // thread.
    void usePort(const std::string &name);

    // Runs cycles until stop is set (tested before the first cycle and after every cycle).
    void run(const std::atomic<bool> &stop);

    // State, read once run() has returned.
    std::int32_t shownTrack() const { return m_shownTrack; }
    std::uint8_t level() const { return m_level; }
    int period() const { return m_period; }
    int keySampleMs() const { return m_keySampleMs; }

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
    Sample sampleKey();
    bool actsNow(std::uint32_t code) const;
    // Every key read goes through here: one exchange, then the bookkeeping samples need.
    bool readKey(std::uint32_t &code, int attempts);

    std::uint32_t pollKey();
    const KeyRow *rowOf(std::uint32_t code) const;
    void waitForSilence(std::uint32_t pressed);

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
    // The port change asked for by usePort, made at a cycle's start (LoopPortChange.cpp): false
    // when the new name did not open.
    bool takePortChange();
    // One try to open the port again: the name last asked for when there is one, else the same.
    int reopenPort();

    WindowSystem &m_windowSystem;
    LoopEvents &m_events;
    SerialPort *m_port = nullptr;
    std::unique_ptr<DisplayUnit> m_display;
    std::unique_ptr<WinampControl> m_winamp;
    // The run's own Media Player and TV viewer controllers (made when run() begins).
    std::unique_ptr<MediaPlayerControl> m_mediaPlayer;
    std::unique_ptr<TvViewerControl> m_tv;
    LocalClock *m_clock;
    int m_period = 0;
    int m_keySampleMs;

    // The mode state of a run.
    Mode m_currentMode = ModeWinamp;
    Mode m_previousMode = NoMode;
    Mode m_requestedMode = NoMode;
    bool m_entryPending = true;
    std::uint32_t m_lastKey;

    // The screens' memory.
    std::int32_t m_shownTrack = -1;
    bool m_titleCovered = false; // "Winamp Erreur  " stands over the title row
    std::int32_t m_shownHour = 0;
    std::int32_t m_shownMinute = 0;
    std::int32_t m_shownSecond = 0;
    std::uint8_t m_level = 255;

    // Key reads: when the last one began and what it brought (failed reads bring nothing new).
    Clock::time_point m_lastKeyRead {};
    std::uint32_t m_lastCodeRead;
    // A code a sample read that ended the pause: the next poll acts on it instead of reading.
    std::uint32_t m_sampledKey;
    // A code held so long (a stuck button) that the loop stopped waiting for its release; it is
    // ignored until a read brings anything else.
    std::uint32_t m_ignoredKey;

    // The lookup of key codes, replaced whole by setKeyAliases, searched under its lock.
    mutable std::mutex m_keysLock;
    std::unique_ptr<KeyLookup> m_keys;

    // The port name usePort asked for and the loop has not yet opened.
    std::mutex m_portChangeLock;
    std::optional<std::string> m_portChange;
    std::optional<std::string> portChange();
};
