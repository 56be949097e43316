// The screen modes of the remote-control loop. A mode is a plain 32-bit signed number: the five
// screen modes below, and the digit modes 0-9 that a key can request, which paint nothing and fall
// back to the Winamp screen after one cycle. 0xFFFF stands for "no mode" (before the first cycle)
// and for "no request" in a key poll.
#pragma once

#include <cstdint>

using Mode = std::int32_t;

constexpr Mode ModeTv = 100;
constexpr Mode ModeMediaPlayer = 102;
constexpr Mode ModeWinamp = 103;
constexpr Mode ModeAnalogClock = 104;
constexpr Mode ModeDigitalClock = 105;
constexpr Mode NoMode = 0xFFFF;

// True for the values the loop adopts as a new mode: the digits 0-9 and the five screen modes.
constexpr bool isAdoptableMode(Mode mode)
{
    return (mode >= 0 && mode <= 9) || mode == ModeTv
        || (mode >= ModeMediaPlayer && mode <= ModeDigitalClock);
}
