// Options: the command line of pelox-emulator, parsed without Qt so that the program can choose
// between the window (QApplication) and the headless mode (no widgets) before making an
// application object.
//
//   pelox-emulator [--headless] [--link PATH] [--script FILE] [--commands TEXT]
//                  [--png FILE] [--scale N] [--ascii FILE] [--log] [--exit-after MS]
//                  [--seed N] [--lost P] [--late P] [--wrong P] [--lost-bytes P]
//                  [--lost-in P] [--flipped-in P] [--late-delay MS] [--position X,Y]
//                  [--baud N] [--reply-latency MS]
//
// The link defaults to $XDG_RUNTIME_DIR/pelox-emulator.link, or /tmp/pelox-emulator.link when
// that variable is unset. --png and --ascii act at exit; --log prints the frame log (headless:
// at exit and on 'log' steps; window: each frame as it comes). The script (Script.h) can dump
// at chosen times too. The fault options take probabilities from 0 to 1 (--lost-in and
// --flipped-in disturb the bytes on their way to the unit, the others its answers). --position
// places the window's top-left corner on the screen (the demo puts it beside Pelox's window).
// --baud paces the link like a real line at N baud 8N1 (0: no pacing; the window starts at 57600,
// so that what it shows is what a unit could show, headless at 0, so that tests stay fast);
// --reply-latency holds each reply like a USB adapter's latency timer (0: none).
#pragma once

#include "EmulatedUnit.h"

#include <cstdint>
#include <string>

struct EmulatorOptions
{
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string link;
    std::string script; // the script text, from --script and --commands together
    std::string png;
    int scale = 1;
    std::string ascii;
    bool log = false;
    long long exitAfterMs = -1; // -1: run until quit, a signal (or the window closes)
    EmulatedUnit::FaultConfig faults;
    std::uint32_t baud = 0; // after parsing: the given rate, else the mode's default
    bool baudGiven = false;
    int replyLatencyMs = 0;
    bool positioned = false; // --position given
    int x = 0;
    int y = 0;
};

struct OptionsParse
{
    bool ok = true;
    std::string error;
    EmulatorOptions options;
};

constexpr std::uint32_t WindowDefaultBaud = 57600;

OptionsParse parseOptions(int argc, char **argv);
// Checks a line setting as the option, the script and the window take it: baud 0 or 300 to
// 4000000, latency 0 to 255 ms.
bool validBaud(long long baud);
bool validReplyLatency(long long milliseconds);
std::string defaultLinkPath();
const char *usageText();
