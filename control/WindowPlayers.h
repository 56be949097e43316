// WindowPlayers: the player interface (Player.h) over program windows: Winamp through
// WinampControl, Windows Media Player through MediaPlayerControl and the TV viewer through
// TvViewerControl, each action sent as exactly the message its controller sends. Winamp's
// snapshot is its answers to the controller's queries, its title cut from the window text, and
// its volume asked again each time (at each volume key too), kept by the controller where Winamp
// tells none. makePlayers gives the loop and the window their set: over the window system a test
// names or installs, else the platform's own players.
#pragma once

#include "Player.h"
#include "WindowSystem.h"

#include <memory>

std::unique_ptr<PlayerSet> makeWindowPlayers(WindowSystem &windowSystem);

// Over windowSystem when given, else over the one installed with setDefaultWindowSystem, else
// makePlatformPlayers().
std::unique_ptr<PlayerSet> makePlayers(WindowSystem *windowSystem = nullptr);
