// LoopEngine: configuration, the run, one cycle in its fixed order and the recovery from a lost
// line. A key's mode request is adopted at the end of the cycle; the next cycle sees the change,
// clears the LCD, sends 'Y' and the level and paints the new mode from scratch.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "KeyAliases.h"
#include "KeyLookup.h"
#include "KeySampling.h"
#include "LcdText.h"
#include "LocalClock.h"
#include "LoopEvents.h"
#include "MediaPlayerControl.h"
#include "SerialPort.h"
#include "TvViewerControl.h"
#include "WinampControl.h"
#include "WindowSystem.h"

#include <cstdio>
#include <thread>

namespace {
constexpr int DefaultPeriodMs = 200;
// How often a lost port is tried again.
constexpr std::chrono::milliseconds ReopenInterval { 1000 };
} // namespace

LoopEngine::LoopEngine(WindowSystem &windowSystem, LoopEvents &events)
    : m_windowSystem(windowSystem)
    , m_events(events)
    , m_winamp(std::make_unique<WinampControl>(windowSystem))
    , m_clock(&systemClock())
    , m_keySampleMs(DefaultKeySampleMs)
    , m_lastKey(DisplayUnit::NoKey)
    , m_lastCodeRead(DisplayUnit::NoKey)
    , m_sampledKey(DisplayUnit::NoKey)
    , m_ignoredKey(DisplayUnit::NoKey)
    , m_keys(std::make_unique<KeyLookup>())
{
}

LoopEngine::~LoopEngine() = default;

void LoopEngine::setPeriod(int milliseconds)
{
    m_period = milliseconds;
}

void LoopEngine::setKeySampleMs(int milliseconds)
{
    m_keySampleMs = milliseconds < 0 ? 0 : milliseconds;
}

void LoopEngine::attachPort(SerialPort &port)
{
    m_port = &port;
    m_display = std::make_unique<DisplayUnit>(port);
}

void LoopEngine::setClock(LocalClock *clock)
{
    m_clock = clock ? clock : &systemClock();
}

void LoopEngine::setKeyAliases(const std::vector<KeyAlias> &aliases)
{
    auto keys = std::make_unique<KeyLookup>(aliases);
    {
        std::lock_guard<std::mutex> hold(m_keysLock);
        std::swap(m_keys, keys);
    }
    // The lookup replaced is freed here, outside the lock.
}

void LoopEngine::run(const std::atomic<bool> &stop)
{
    // Without a port there is no unit to poll or paint.
    if (!m_display)
        return;
    if (m_period == 0)
        m_period = DefaultPeriodMs;
    m_mediaPlayer = std::make_unique<MediaPlayerControl>(m_windowSystem);
    m_tv = std::make_unique<TvViewerControl>(m_windowSystem);
    m_currentMode = ModeWinamp;
    m_previousMode = NoMode;
    m_requestedMode = NoMode;
    m_entryPending = true;
    m_lastKey = DisplayUnit::NoKey;
    m_lastKeyRead = Clock::now();
    while (!stop.load()) {
        const bool opened = takePortChange();
        if (opened)
            runCycle();
        if (m_port && (!opened || m_port->lineLost()))
            recoverLine(stop);
    }
}

void LoopEngine::runCycle()
{
    pauseBetweenCycles();

    m_winamp->findWindow();
    m_mediaPlayer->findWindow();
    m_tv->findWindow();

    const std::uint32_t key = pollKey();
    if (key != DisplayUnit::NoKey)
        m_lastKey = key;
    refreshStatus();

    if (m_currentMode != m_previousMode)
        enterMode();
    paintMode();
    adoptRequest();
}

// Every mode change: the unit receives 'C', 'Y', 'F' in this order; the mode's own entry command
// follows when it is painted.
void LoopEngine::enterMode()
{
    m_display->clearScreen(LcdAttempts);
    m_previousMode = m_currentMode;
    m_shownTrack = -1;
    m_display->commandY(LcdAttempts);
    m_display->setLevel(m_level, LcdAttempts);
    m_entryPending = true;
}

void LoopEngine::adoptRequest()
{
    if (isAdoptableMode(m_requestedMode))
        m_currentMode = m_requestedMode;
}

// The port is closed at once, so its lock is free for another program while the unit is away.
// Waiting is sleeping: one wake per period to refresh the window's texts (the players go on while
// the unit is away) and one a second to try the port; the LCD waits for the unit.
void LoopEngine::recoverLine(const std::atomic<bool> &stop)
{
    const std::string name = m_port->portName();
    const std::string reason = m_port->errorText();
    m_port->close();
    std::fprintf(stderr,
        "pelox: lost the display unit on %s: %s; trying to open it again once a second\n",
        name.c_str(), reason.c_str());
    std::fflush(stderr);
    m_events.portLost(name, reason);

    auto nextTry = Clock::now() + ReopenInterval;
    for (;;) {
        const auto wake = std::min(nextTry, Clock::now() + std::chrono::milliseconds(m_period));
        std::this_thread::sleep_until(wake);
        if (stop.load())
            return;
        if (Clock::now() < nextTry) {
            m_winamp->findWindow();
            refreshStatus();
            continue;
        }
        if (reopenPort() == 1)
            break;
        nextTry = Clock::now() + ReopenInterval;
    }

    const std::string back = m_port->portName(); // another one when a new port was asked for
    std::fprintf(stderr, "pelox: the display unit is back on %s\n", back.c_str());
    std::fflush(stderr);
    m_events.portRestored(back);
    // As at start-up: the binding's clearing now, the next cycle then enters the current mode
    // (clear, 'Y', level, its screen in full).
    m_display->clearScreen(LcdAttempts);
    m_previousMode = NoMode;
    m_shownSecond = -1; // the digital clock writes its time in that cycle too
    m_lastKeyRead = Clock::now();
}
