// KeySampling: the setting that makes the loop read the remote's key between its cycles
// ([Remote] KeySampleMs of PELOX.INI), checked by a pure function. A key is reported by the unit
// only while the remote sends it, so one read per 400 ms cycle misses short taps; reading it every
// 31 ms (32 times a second) during the pause catches every press of a hand-held remote. 0 turns
// the sampling off: one key read per cycle.
#pragma once

#include <string>

constexpr int DefaultKeySampleMs = 31;

struct KeySampleSetting
{
    int milliseconds = DefaultKeySampleMs;
    // Empty when the text was good; otherwise why it was refused (the default then applies).
    std::string error;
};

// Reads text (the setting's value as written, spaces around it ignored): a whole number from 0 up
// to periodMs. Anything else (negative, not a number, above the loop's period) gives the default
// with an error saying what was wrong.
KeySampleSetting parseKeySampleMs(const std::string &text, int periodMs);
