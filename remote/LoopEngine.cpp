// LoopEngine: configuration, the run and one cycle in its fixed order (the recovery from a lost
// line is LoopLineRecovery.cpp's). A key's mode request is adopted at the end of the cycle; the
// next cycle sees the change, clears the LCD, sends 'Y' and the level and paints the new mode from
// scratch.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "KeyAliases.h"
#include "KeyLookup.h"
#include "KeySampling.h"
#include "LcdText.h"
#include "LocalClock.h"
#include "LoopEvents.h"
#include "SerialPort.h"

#include <cstdio>
#include <thread>

namespace {
constexpr int DefaultPeriodMs = 200;
} // namespace

LoopEngine::LoopEngine(std::unique_ptr<PlayerSet> players, LoopEvents &events)
    : m_players(std::move(players))
    , m_events(events)
    , m_clock(&systemClock())
    , m_keySampleMs(DefaultKeySampleMs)
    , m_keyIdleMs(DefaultKeyIdleMs)
    , m_lastKey(DisplayUnit::NoKey)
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

void LoopEngine::setKeyIdleMs(int milliseconds)
{
    m_keyIdleMs = milliseconds < 0 ? 0 : milliseconds;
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
    m_currentMode = ModeWinamp;
    m_previousMode = NoMode;
    m_requestedMode = NoMode;
    m_entryPending = true;
    m_lastKey = DisplayUnit::NoKey;
    m_keyReads.lastRead = Clock::now();
    m_keyReads.lastCode = m_keyReads.lastRead; // idle only KeyIdleMs after the start
    while (!stop.load()) {
        const bool opened = takePortChange();
        if (opened)
            runCycle();
        if (m_port && (!opened || m_port->lineLost()))
            recoverLine(stop);
    }
    sayGoodbye();
}

void LoopEngine::runCycle()
{
    const auto pauseBegan = Clock::now();
    pauseBetweenCycles();
    // A pause far longer than the period: Pelox was stopped meanwhile (a suspend, SIGSTOP), and
    // whatever key was held then is over.
    if (Clock::now() - pauseBegan > std::chrono::milliseconds(m_period) + RunningTime::JumpLimit)
        m_keyReads.presses.forget();

    findPlayers();

    const std::uint32_t key = pollKey();
    if (key != DisplayUnit::NoKey)
        m_lastKey = key;
    takeSnapshot();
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
    m_screen.forgetTrack();
    m_display->commandY(LcdAttempts);
    m_display->setLevel(m_level, LcdAttempts);
    m_entryPending = true;
}

void LoopEngine::findPlayers()
{
    for (PlayerRole role : { PlayerRole::Music, PlayerRole::MediaPlayer, PlayerRole::Tv })
        player(role).find();
}

void LoopEngine::adoptRequest()
{
    if (isAdoptableMode(m_requestedMode))
        m_currentMode = m_requestedMode;
}
