// RemoteThread: the worker thread that makes the display unit a remote control and status display.
// The loop itself is LoopEngine's (the cycle, the modes, the key actions, the key samples between
// cycles, the recovery from a lost line); this QThread runs it, starts and stops it, and carries
// what it hands out as signals with value arguments, which the main window connects (queued) to
// its own slots. The worker never touches a widget.
#pragma once

#include "LoopEngine.h"
#include "LoopEvents.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class LocalClock;
class SerialPort;
class WindowSystem;
struct KeyAlias;

class RemoteThread : public QThread, private LoopEvents
{
    Q_OBJECT

public:
    // windowSystem: the one the thread's players use (makePlayers); nullptr takes the one
    // installed with setDefaultWindowSystem, else the platform's own players, as at construction.
    // The caller keeps ownership.
    explicit RemoteThread(WindowSystem *windowSystem = nullptr);
    // Asks the loop to stop and waits for run() to return, so a running thread is never destroyed.
    ~RemoteThread() override;

    // Configuration, from the GUI thread, before start().
    // Milliseconds slept between cycles; 0 becomes 200 when the loop starts.
    void setPeriod(int milliseconds);
    // Milliseconds between two key reads while the loop pauses ([Remote] KeySampleMs; default
    // 31); 0 reads the key once per cycle only.
    void setKeySampleMs(int milliseconds);
    // Milliseconds without any key before the samples slow to 16 a second ([Remote] KeyIdleMs;
    // default 5000); 0 keeps the full rate.
    void setKeyIdleMs(int milliseconds);
    // Shares the port (not owned) and creates the thread's DisplayUnit on it, which clears the LCD.
    // The port must outlive the thread's run.
    void attachPort(SerialPort &port);
    // The source of local time for the screens; nullptr restores the system clock. Not owned.
    void setClock(LocalClock *clock);

    // Asks the loop to end after the cycle in progress; returns at once. Safe from any thread.
    virtual void stop();
    // Closes the port and opens port instead between two cycles, as a reconnect does (a name that
    // does not open is tried once a second). Safe from any thread.
    void usePort(const QByteArray &port);
    // More codes for rows of the key table (PELOX.INI's [Keys]), replacing those given before;
    // without any, only the table's own codes act. Safe from any thread: the next poll uses them.
    void setKeyAliases(const std::vector<KeyAlias> &aliases);

    // State for tests. Each waits until a running loop has ended.
    std::int32_t shownTrack() const;
    std::uint8_t level() const;
    int period() const;

    // Passes the hand-over lock: the worker right after making what a signal carries, and a slot
    // of that signal on another thread before it uses it. Qt's queue between the threads orders
    // the two already, but with a lock inside Qt that race detectors cannot see; this states the
    // same order in plain sight. Safe from any thread; never held while anything else runs.
    void handOver() const;

    // The loop (the thread body that start() runs on the new thread). Returns once stop() has been
    // seen between two cycles; a stop before the first cycle runs none.
    void run() override;

signals:
    // Texts for lblTitre and lblTime, emitted once per cycle, the title first.
    void titleTextChanged(const QString &title);
    void statusTextChanged(const QString &status);
    // The music player's volume (0-255, 0 while muted), when it differs from the last one sent.
    void playerVolumeChanged(int volume);
    // The followed music player's name (empty where there is no choice or none is found), when
    // it differs from the last one sent.
    void playerNameChanged(const QString &name);
    // The show/hide key: show the main window when it is hidden, hide it otherwise.
    void visibilityToggleRequested();
    // The port's line is gone (port name, the system's reason); the loop is trying to reopen it.
    void lineLost(const QString &port, const QString &reason);
    // The port is open again after a lost line.
    void lineRestored(const QString &port);

private:
    // What the engine hands out, emitted as the signals above.
    void titleText(const std::string &title) override;
    void statusText(const std::string &status) override;
    void playerVolume(int volume) override;
    void playerName(const std::string &name) override;
    void toggleVisibility() override;
    void portLost(const std::string &port, const std::string &reason) override;
    void portRestored(const std::string &port) override;

    std::atomic<bool> m_stopRequested { false };
    LoopEngine m_engine;
    // Held by run() from its start to its end. QThread::wait() already orders the loop's work
    // before what follows it, but inside Qt, where race detectors cannot see it; taking this lock
    // after the loop states the same order in plain sight.
    mutable std::mutex m_runLock;
    mutable std::mutex m_handOverLock; // see handOver()
};
