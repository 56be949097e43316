// KeySampling: the settings that make the loop read the remote's key between its cycles
// ([Remote] KeySampleMs and KeyIdleMs of PELOX.INI), checked by pure functions. A key is reported
// by the unit only while the remote sends it, so one read per 400 ms cycle misses short taps;
// reading it every 31 ms (32 times a second) during the pause catches every press of a hand-held
// remote. 0 turns the sampling off: one key read per cycle. After KeyIdleMs without any key the
// samples come every 62 ms (16 times a second) until the next code: a real remote's shortest
// press reports for longer than that. KeyIdleMs=0 keeps the full rate always.
#pragma once

#include <string>

constexpr int DefaultKeySampleMs = 31;
constexpr int DefaultKeyIdleMs = 5000;
// The largest KeyIdleMs taken: an hour.
constexpr int MaxKeyIdleMs = 3600000;
// The time between two samples once the remote has been idle for KeyIdleMs.
constexpr int IdleKeySampleMs = 62;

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

// Reads a KeyIdleMs text: a whole number from 0 up to MaxKeyIdleMs, else the default
// (DefaultKeyIdleMs) with an error saying what was wrong.
KeySampleSetting parseKeyIdleMs(const std::string &text);

// The milliseconds between two samples: keySampleMs while a code came within keyIdleMs (or always
// when keyIdleMs is 0), IdleKeySampleMs once the remote has been idle longer (never faster than
// keySampleMs; 0, no sampling, stays 0).
int samplePeriodMs(int keySampleMs, int keyIdleMs, long long sinceLastCodeMs);
