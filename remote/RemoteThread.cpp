// RemoteThread: configuration, the loop and the mode state machine. A key's mode request is
// adopted at the end of the cycle; the next cycle sees the change, clears the LCD, sends 'Y' and
// the level and paints the new mode from scratch. Digit modes paint nothing and fall back to the
// Winamp screen after one cycle. A lost line takes the loop to recoverLine until the port opens
// again.
#include "RemoteThread.h"

#include "KeyMap.h"
#include "LcdText.h"
#include "LocalClock.h"
#include "MediaPlayerControl.h"
#include "Pictures.h"
#include "SerialPort.h"
#include "TvViewerControl.h"
#include "WindowSystem.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
constexpr int DefaultPeriodMs = 200;
// How often a lost port is tried again.
constexpr std::chrono::milliseconds ReopenInterval { 1000 };
constexpr int DigitalClockBValue = 39;
constexpr const char *ProgramMissing = "Err. ";
constexpr const char *WinampMissing = "Winamp Erreur  ";
} // namespace

struct RemoteThread::LoopState
{
    explicit LoopState(WindowSystem &windowSystem)
        : mediaPlayer(windowSystem)
        , tv(windowSystem)
    {
    }

    Mode currentMode = ModeWinamp;
    Mode previousMode = NoMode;
    Mode requestedMode = NoMode;
    bool entryPending = true;
    std::uint32_t lastKey = DisplayUnit::NoKey;
    MediaPlayerControl mediaPlayer;
    TvViewerControl tv;
};

RemoteThread::RemoteThread(maindialogImpl *mainWindow, WindowSystem *windowSystem)
    : m_mainWindow(mainWindow)
    , m_windowSystem(windowSystem ? windowSystem : &defaultWindowSystem())
    , m_winamp(*m_windowSystem)
    , m_clock(&systemClock())
{
}

RemoteThread::~RemoteThread()
{
    stop();
    wait();
    std::lock_guard<std::mutex> ended(m_runLock);
}

std::int32_t RemoteThread::shownTrack() const
{
    std::lock_guard<std::mutex> ended(m_runLock);
    return m_shownTrack;
}

std::uint8_t RemoteThread::level() const
{
    std::lock_guard<std::mutex> ended(m_runLock);
    return m_level;
}

int RemoteThread::period() const
{
    std::lock_guard<std::mutex> ended(m_runLock);
    return m_period;
}

void RemoteThread::setWidgets(QLabel *titleLabel, QLabel *statusLabel, QTextBrowser *textView)
{
    m_titleLabel = titleLabel;
    m_statusLabel = statusLabel;
    m_textView = textView;
}

void RemoteThread::setPeriod(int milliseconds)
{
    m_period = milliseconds;
}

void RemoteThread::attachPort(SerialPort &port)
{
    m_port = &port;
    m_display = std::make_unique<DisplayUnit>(port);
}

void RemoteThread::setClock(LocalClock *clock)
{
    m_clock = clock ? clock : &systemClock();
}

void RemoteThread::stop()
{
    m_stopRequested.store(true);
}

QDateTime RemoteThread::localNow() const
{
    return m_clock->now();
}

void RemoteThread::run()
{
    std::lock_guard<std::mutex> running(m_runLock);
    // Without a port there is no unit to poll or paint.
    if (!m_display)
        return;
    if (m_period == 0)
        m_period = DefaultPeriodMs;
    LoopState state(*m_windowSystem);
    while (!m_stopRequested.load())
        runCycle(state);
}

void RemoteThread::runCycle(LoopState &state)
{
    QThread::msleep(static_cast<unsigned long>(m_period));

    m_winamp.findWindow();
    state.mediaPlayer.findWindow();
    state.tv.findWindow();

    const std::uint32_t key = pollKey(state.requestedMode, state.currentMode);
    if (key != DisplayUnit::NoKey)
        state.lastKey = key;
    refreshStatus(state.lastKey);

    if (state.currentMode != state.previousMode) {
        m_display->clearScreen(LcdAttempts);
        state.previousMode = state.currentMode;
        m_shownTrack = -1;
        m_display->commandY(LcdAttempts);
        m_display->setLevel(m_level, LcdAttempts);
        state.entryPending = true;
    }

    paintMode(state);

    if (isAdoptableMode(state.requestedMode))
        state.currentMode = state.requestedMode;

    if (m_port && m_port->lineLost())
        recoverLine(state);
}

// The port is closed at once, so its lock is free for another program while the unit is away.
// Waiting is sleeping, one wake a second to try the port; the window's texts stay as they were
// (the window shows the lost-link notice), which keeps an unplugged Pelox nearly free.
void RemoteThread::recoverLine(LoopState &state)
{
    const std::string name = m_port->portName();
    const std::string reason = m_port->errorText();
    m_port->close();
    std::fprintf(stderr,
        "pelox: lost the display unit on %s: %s; trying to open it again once a second\n",
        name.c_str(), reason.c_str());
    std::fflush(stderr);
    emit lineLost(QString::fromLocal8Bit(name.c_str()), QString::fromLocal8Bit(reason.c_str()));

    for (;;) {
        std::this_thread::sleep_for(ReopenInterval);
        if (m_stopRequested.load())
            return;
        if (m_port->reopen() == 1)
            break;
    }

    std::fprintf(stderr, "pelox: the display unit is back on %s\n", name.c_str());
    std::fflush(stderr);
    emit lineRestored(QString::fromLocal8Bit(name.c_str()));
    // As at start-up: the binding's clearing now, the next cycle then enters the current mode
    // (clear, 'Y', level, its screen in full).
    m_display->clearScreen(LcdAttempts);
    state.previousMode = NoMode;
    m_shownSecond = -1; // the digital clock writes its time in that cycle too
}

void RemoteThread::paintMode(LoopState &state)
{
    const auto pictureMode = [&](const std::uint8_t *picture, bool programFound) {
        if (state.entryPending) {
            m_display->putPicture(picture, LcdAttempts);
            state.entryPending = false;
        }
        if (!programFound)
            m_display->putText(ProgramMissing, LabelFont, LabelRow, LabelColumn, LcdAttempts);
    };

    switch (state.currentMode) {
    case ModeTv:
        pictureMode(tvPicture, state.tv.isFound());
        break;
    case ModeMediaPlayer:
        pictureMode(mediaPlayerPicture, state.mediaPlayer.isFound());
        break;
    case ModeWinamp:
        // The error text covers the title row, and the title is written only on a track change:
        // a Winamp that comes back, even on the track shown before, gets its screen in full.
        if (m_winamp.isFound() && m_titleCovered) {
            m_shownTrack = -1;
            m_titleCovered = false;
        }
        playerScreen();
        if (!m_winamp.isFound()) {
            m_display->putText(WinampMissing, 1, 0, 0, LcdAttempts);
            m_titleCovered = true;
        }
        break;
    case ModeAnalogClock:
        analogClockScreen();
        break;
    case ModeDigitalClock:
        if (state.entryPending) {
            m_display->commandB(DigitalClockBValue, LcdAttempts);
            state.entryPending = false;
        }
        digitalClockScreen();
        break;
    default:
        // A digit mode lasts one blank cycle.
        state.currentMode = ModeWinamp;
        break;
    }
}
