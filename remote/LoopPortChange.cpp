// LoopEngine: the port changed while the loop runs (a new port applied in the settings). The new
// name is opened on the worker between two cycles, so no exchange is cut; the LCD is then cleared
// and the current mode painted in full, as after a reconnect. A name that does not open leaves
// the loop in its recovery, trying it once a second.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "LcdText.h"
#include "SerialPort.h"

#include <cstdio>

void LoopEngine::usePort(const std::string &name)
{
    std::lock_guard<std::mutex> hold(m_portChangeLock);
    m_portChange = name;
}

std::optional<std::string> LoopEngine::portChange()
{
    std::lock_guard<std::mutex> hold(m_portChangeLock);
    std::optional<std::string> change;
    change.swap(m_portChange);
    return change;
}

bool LoopEngine::takePortChange()
{
    const std::optional<std::string> name = portChange();
    if (!name || !m_port)
        return true;
    if (m_port->openAs(name->c_str()) != 1)
        return false; // the recovery reports it and tries again
    std::fprintf(stderr, "pelox: the display unit's port is now %s\n", name->c_str());
    std::fflush(stderr);
    m_display->clearScreen(LcdAttempts);
    m_previousMode = NoMode;
    m_shownSecond = -1;
    m_keyReads.lastRead = Clock::now();
    return true;
}

int LoopEngine::reopenPort()
{
    const std::optional<std::string> name = portChange();
    return name ? m_port->openAs(name->c_str()) : m_port->reopen();
}
