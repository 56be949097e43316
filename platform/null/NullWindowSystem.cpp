// A window system with no windows at all: every search fails and every message answers 0. It is
// the platform window system where players are not program windows (Linux, whose players are
// the MPRIS ones) and of builds that have no backend.
#include "WindowSystem.h"

namespace {
class NullWindowSystem final : public WindowSystem
{
public:
    WindowHandle findWindow(const char *, const char *) override { return 0; }
    std::string windowText(WindowHandle) override { return {}; }
    std::intptr_t sendMessage(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override
    {
        return 0;
    }
};
} // namespace

WindowSystem &platformWindowSystem()
{
    static NullWindowSystem instance;
    return instance;
}
