// The command line of pelox: its own options (--help, --version, --wait-for-player, --hidden, and
// /? on Windows), read before the application object exists so that --help and --version need no
// display. Qt's own options (-platform, -style, -display and the rest, with one dash or two) are
// left for Qt; anything else is refused with a clear reason.
#pragma once

#include <string>

struct CommandLine
{
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    bool waitForPlayer = false;
    bool hidden = false; // start with the tray icon only
    std::string error; // for Refuse: what was wrong, naming the argument
};

CommandLine parseCommandLine(int argc, char **argv);
// The usage text of --help (and after a refused argument), ending in a new line.
const char *commandLineUsage();
