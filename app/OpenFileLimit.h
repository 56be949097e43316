// OpenFileLimit: Pelox needs a few dozen file descriptors (the display server's connection, the
// session bus, the event loops' wake-up pipes, the serial port, the settings watch, the libraries
// it loads), and the libraries under it abort when they run out. So the start-up checks the limit
// before any of them runs: where the system has one (POSIX), the soft limit is raised to the hard
// one when lower, as daemons do, and a limit still too low ends Pelox with a message that names
// it. CMake picks the implementation; where there is no such limit, the check always passes.
#pragma once

#include <cstdio>

// The descriptors Pelox asks for. A session with its window on a virtual X display, the bus, the
// emulator's link as its port, the settings watches and the session's lock and socket holds 18
// (at a limit of 16 GLib aborts); a desktop adds the graphics device, the accessibility and
// input-method buses, a track file being read and the settings file being written: some 30.
// Twice that, for room.
constexpr long NeededOpenFiles = 64;

// Called once at start-up, before the application object. Returns false after printing
// "pelox: needs at least N open files; the limit is M (ulimit -n)" on err.
bool ensureOpenFileLimit(std::FILE *err);
