// Reads pelox's command line: one table for its own options, one for the options Qt reads.
#include "CommandLine.h"
#include "HelpOption.h"

#include "SettingsRegistry.h"

#include <cstring>

namespace {
// Walks the arguments after the program name once, left to right, and leaves argv unchanged. Each
// argument is tried against the program's own table first, whose entries write straight into the
// result, then against the Qt table, whose matches are only stepped over. An argument found in
// neither, or one lacking its value, ends the walk with a refusal.
struct OwnOption
{
    const char *name;
    void (*apply)(CommandLine &);
};

const OwnOption OwnOptions[] = {
    { "--help", [](CommandLine &c) { c.action = CommandLine::Action::Help; } },
    { "-h", [](CommandLine &c) { c.action = CommandLine::Action::Help; } },
    { "--version", [](CommandLine &c) { c.action = CommandLine::Action::Version; } },
    { "--wait-for-player", [](CommandLine &c) { c.waitForPlayer = true; } },
    { "--hidden", [](CommandLine &c) { c.hidden = true; } },
};

// The options QApplication takes out of the command line, and whether each takes a value.
struct QtOption
{
    const char *name; // without its dash
    bool takesValue;
};

const QtOption QtOptions[] = {
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "qwindowgeometry", true },
    { "qwindowicon", true },
    { "qwindowtitle", true },
    { "reverse", false },
    { "session", true },
    { "style", true },
    { "stylesheet", true },
    { "widgetcount", false },
    { "display", true },
    { "geometry", true },
    { "nograb", false },
    { "dograb", false },
    { "sync", false },
};

const QtOption *qtOption(const char *argument)
{
    if (argument[0] != '-')
        return nullptr;
    // "-style" and "--style" both compare as "style"; a lone "-" leaves an empty name, which
    // matches no entry.
    const char *name = argument + (argument[1] == '-' ? 2 : 1);
    for (const QtOption &option : QtOptions) {
        if (std::strcmp(name, option.name) == 0)
            return &option;
    }
    return nullptr;
}

CommandLine refuse(const std::string &error)
{
    // Built from a fresh CommandLine, so whatever earlier arguments had set, such as the Help
    // action, is dropped.
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.error = error;
    return refused;
}
} // namespace

CommandLine parseCommandLine(int argc, char **argv)
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        bool own = isPlatformHelpOption(argument);
        if (own)
            line.action = CommandLine::Action::Help;
        for (const OwnOption &option : OwnOptions) {
            if (std::strcmp(argument, option.name) == 0) {
                option.apply(line);
                own = true;
            }
        }
        if (own)
            continue;
        const QtOption *qt = qtOption(argument);
        if (!qt)
            return refuse(
                std::string(argument[0] == '-' ? "unknown option " : "unexpected argument ")
                + argument);
        if (qt->takesValue && ++i >= argc)
            return refuse(std::string(argument) + " needs a value");
    }
    return line;
}

const char *commandLineUsage()
{
    // The settings' lines come from the table of settings, as the user guide's table does.
    static const std::string usage
        = std::string(
              "usage: pelox [options]\n"
              "Turns the serial display unit into a remote control and status display for the\n"
              "media player (on Linux: an MPRIS player on the session bus).\n"
              "  --wait-for-player   with no player running, wait for one instead of refusing\n"
              "                      to start (for starting at login)\n"
              "  --help, -h          print this text and exit\n"
              "  --version           print the version and exit\n"
              "Qt's own options (-platform NAME, -style NAME, -display DISPLAY, ...) are passed "
              "on\n"
              "to Qt. The serial port and the players are chosen in PELOX.INI.\n")
        + "PELOX.INI's settings (the user guide has the whole table):\n"
        + settingsUsage().toStdString();
    return usage.c_str();
}
