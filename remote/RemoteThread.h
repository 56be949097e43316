// RemoteThread: the worker thread that makes the display unit a remote control and status display.
// Each cycle it sleeps one period, looks again for the Winamp, Media Player and TV viewer windows,
// polls one key and acts on it, hands the main window's two label texts to the GUI thread, and
// paints the LCD screen of the current mode. It never touches a widget: the texts and the
// show/hide request leave it as signals with value arguments, which the main window connects
// (queued) to its own slots. When the port's line is lost (the unit unplugged), the loop closes
// the port, says so on stderr and by a signal, and tries to open the same port again once a
// second; once it is back the LCD is cleared and the next cycle paints the current mode in full,
// as the first cycle did.
#pragma once

#include "DisplayUnit.h"
#include "KeyLookup.h"
#include "Mode.h"
#include "WinampControl.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

enum class KeyAction : std::uint8_t;
class LocalClock;
class MediaPlayerControl;
class QLabel;
class QTextBrowser;
class SerialPort;
class TvViewerControl;
class WindowSystem;
class maindialogImpl;

class RemoteThread : public QThread
{
    Q_OBJECT

public:
    // windowSystem: the one every controller of this thread uses; nullptr takes
    // defaultWindowSystem() as it is at construction. The caller keeps ownership.
    explicit RemoteThread(maindialogImpl *mainWindow, WindowSystem *windowSystem = nullptr);
    // Asks the loop to stop and waits for run() to return, so a running thread is never destroyed.
    ~RemoteThread() override;

    // Configuration, from the GUI thread, before start().
    // The title label, the status label and the text view of the main window. They are kept but
    // written only by the GUI thread, from the signals below.
    void setWidgets(QLabel *titleLabel, QLabel *statusLabel, QTextBrowser *textView);
    // Milliseconds slept at the start of every cycle; 0 becomes 200 when the loop starts.
    void setPeriod(int milliseconds);
    // Shares the port (not owned) and creates the thread's DisplayUnit on it, which clears the LCD.
    // The port must outlive the thread's run.
    void attachPort(SerialPort &port);
    // The source of local time for the screens; nullptr restores the system clock. Not owned.
    void setClock(LocalClock *clock);

    // Asks the loop to end after the cycle in progress; returns at once. Safe from any thread.
    virtual void stop();
    // More codes for rows of the key table (PELOX.INI's [Keys]), replacing those given before;
    // without any, only the table's own codes act. Safe from any thread: the next poll uses them.
    void setKeyAliases(const std::vector<KeyAlias> &aliases);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QTextBrowser *textView() const { return m_textView; }
    maindialogImpl *mainWindow() const { return m_mainWindow; }

    // The operations of one cycle. They belong to the worker thread: call them only from run(), or
    // from a test on a thread object that was never started.

    // Reads one key and performs its action for currentMode; sets requestedMode (NoMode when the
    // key asks for no mode). Returns the key code, DisplayUnit::NoKey for none.
    std::uint32_t pollKey(Mode &requestedMode, Mode currentMode);
    // Emits the title and the status line built from Winamp's figures and lastKey.
    void refreshStatus(std::uint32_t lastKey);
    void playerScreen();
    void analogClockScreen();
    void digitalClockScreen();

    // State for tests. Each waits until a running loop has ended.
    std::int32_t shownTrack() const;
    std::uint8_t level() const;
    int period() const;

    // The loop (the thread body that start() runs on the new thread). Returns once stop() has been
    // seen between two cycles; a stop before the first cycle runs none.
    void run() override;

signals:
    // Texts for lblTitre and lblTime, emitted once per cycle, the title first.
    void titleTextChanged(const QString &title);
    void statusTextChanged(const QString &status);
    // The show/hide key: show the main window when it is hidden, hide it otherwise.
    void visibilityToggleRequested();
    // The port's line is gone (port name, the system's reason); the loop is trying to reopen it.
    void lineLost(const QString &port, const QString &reason);
    // The port is open again after a lost line.
    void lineRestored(const QString &port);

private:
    // The state of one run of the loop: its modes, the last key and its two controllers.
    struct LoopState;
    void runCycle(LoopState &state);
    void paintMode(LoopState &state);
    void performKey(KeyAction action, Mode keyMode, Mode &requestedMode,
        MediaPlayerControl &mediaPlayer, TvViewerControl &tv);
    void waitForSilence();
    // From a lost line to the port open again (or a stop request).
    void recoverLine(LoopState &state);
    QDateTime localNow() const;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTextBrowser *m_textView = nullptr;
    maindialogImpl *m_mainWindow;
    std::atomic<bool> m_stopRequested { false };
    int m_period = 0;
    std::int32_t m_shownTrack = -1;
    // "Winamp Erreur  " stands over the title row since Winamp went missing.
    bool m_titleCovered = false;
    SerialPort *m_port = nullptr;
    std::unique_ptr<DisplayUnit> m_display;
    WindowSystem *m_windowSystem;
    WinampControl m_winamp;
    std::int32_t m_shownHour = 0;
    std::int32_t m_shownMinute = 0;
    std::int32_t m_shownSecond = 0;
    std::uint8_t m_level = 255;
    // The lookup of key codes, replaced whole by setKeyAliases, searched under its lock.
    std::mutex m_keysLock;
    KeyLookup m_keys;
    LocalClock *m_clock;
    // Held by run() from its start to its end. QThread::wait() already orders the loop's work
    // before what follows it, but inside Qt, where race detectors cannot see it; taking this lock
    // after the loop states the same order in plain sight.
    mutable std::mutex m_runLock;
};
