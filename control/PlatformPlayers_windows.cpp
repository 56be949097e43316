// The platform's players where they are program windows (Windows, and builds without another
// backend): the three window players over the platform's window system.
#include "WindowPlayers.h"

std::unique_ptr<PlayerSet> makePlatformPlayers()
{
    return makeWindowPlayers(platformWindowSystem());
}
