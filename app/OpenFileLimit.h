// OpenFileLimit: Pelox needs a few dozen file descriptors (the display server's connection, the
// session bus, the event loops' wake-up pipes, the serial port, the settings watch, the libraries
// it loads), and the libraries under it abort when they run out. So the start-up checks the limit
// before any of them runs: where the system has one (POSIX), the soft limit is raised to the hard
// one when lower, as daemons do, and a limit still too low ends Pelox with a message that names
// it. CMake picks the implementation; where there is no such limit, the check always passes.
#pragma once

#include <cstdio>

// The descriptors Pelox asks for: what a session uses with the window on an X display, the bus,
// the port, the settings watch and the key reader (some 30, measured), with room to spare.
constexpr long NeededOpenFiles = 64;

// Called once at start-up, before the application object. Returns false after printing
// "pelox: needs at least N open files; the limit is M (ulimit -n)" on err.
bool ensureOpenFileLimit(std::FILE *err);
