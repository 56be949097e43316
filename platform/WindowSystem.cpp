// Holds the process-wide default window system that controllers use when none is given.
#include "WindowSystem.h"

#include <atomic>

namespace {
std::atomic<WindowSystem *> installed { nullptr };
}

WindowSystem &defaultWindowSystem()
{
    WindowSystem *ws = installed.load();
    return ws ? *ws : platformWindowSystem();
}

void setDefaultWindowSystem(WindowSystem *windowSystem)
{
    installed.store(windowSystem);
}

WindowSystem *installedWindowSystem()
{
    return installed.load();
}
