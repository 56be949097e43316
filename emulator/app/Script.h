// Script: the small timed command language that drives the emulator without a hand on the
// keypad (the headless mode, the demo and the screenshots). A script is a list of steps
// separated by ';' or new lines; '#' starts a comment that runs to the end of the line. Each step
// is "at MS ACTION", MS being milliseconds since the start:
//
//   hold CODE POLLS        the next POLLS key requests report CODE, then no key
//   press CODE             CODE is reported until release
//   release
//   tap CODE MS            CODE is reported from now until MS milliseconds later, whatever the
//                          polls (a tap on a hand-held remote); then the key is let go
//   type CODE              window: types CODE into the "Any code" field and holds its button
//                          until release (headless: as press)
//   temp SENSOR DEGREES    sensor 0-7, whole degrees Celsius
//   silent on|off          the unit stops or resumes answering
//   faults SEED LOST LATE WRONG BYTES [LOST-IN FLIPPED-IN]
//                          fault probabilities, 0-1 each (all 0: no faults); the last two are
//                          for the bytes on their way to the unit (default 0)
//   baud N                 paces the line at N baud (0: no pacing)
//   reply-latency MS       holds replies like a USB adapter's latency timer (0: none)
//   png FILE [SCALE]       saves the LCD as a PNG now
//   ascii FILE             saves the LCD as ASCII art now
//   log                    prints the frame log so far
//   grab FILE              saves a picture of the whole window (window mode only)
//   quit                   ends the program
//
// CODE is a number in C notation (0x02730C00 or decimal). Standard C++ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EmulatedUnit;

struct ScriptStep
{
    enum class Action {
        Hold,
        Press,
        Release,
        Tap,
        Type,
        Temp,
        Silent,
        Faults,
        Baud,
        ReplyLatency,
        Png,
        Ascii,
        Log,
        Grab,
        Quit
    };
    long long at = 0; // milliseconds after the start
    Action action = Action::Quit;
    std::uint32_t code = 0;
    long long count = 0; // polls, sensor, silent flag, scale, seed, baud, latency or tap length
    int degrees = 0;
    double probabilities[6] {}; // lost, late, wrong, lost reply bytes, lost in, flipped in
    std::string file;
};

struct ScriptParse
{
    bool ok = true;
    std::string error; // "step N: ..." when not ok
    std::vector<ScriptStep> steps; // ordered by time, steps of the same time in written order
};

ScriptParse parseScript(const std::string &text);

// Carries out the steps that act on the unit alone (hold, press, release, temp, silent, faults);
// returns false for the others (the line's, the dumps, quit), which the program running the
// script handles.
bool applyToUnit(const ScriptStep &step, EmulatedUnit &unit);
