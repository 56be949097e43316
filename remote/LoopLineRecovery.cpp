// The loop's recovery from a lost line (the unit unplugged, its adapter gone): the port is closed,
// said once on stderr and to the window, and tried again once a second while the window's texts
// are still refreshed once per period; once it is back the current mode is entered again in full.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "LcdText.h"
#include "LoopEvents.h"
#include "SerialPort.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {
// How often a lost port is tried again.
constexpr std::chrono::milliseconds ReopenInterval { 1000 };
} // namespace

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
            player(PlayerRole::Music).find();
            takeSnapshot();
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
    m_keyReads.lastRead = Clock::now();
}
