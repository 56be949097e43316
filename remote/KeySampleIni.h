// KeySampleIni: the loop's key sampling as PELOX.INI gives it ([Remote] KeySampleMs, KeyIdleMs),
// read through the settings layer. A value that is not a whole number from 0 to the loop's period
// is reported with the file and its line, and the default applies.
#pragma once

#include <cstdio>

// The milliseconds between two key samples: the last KeySampleMs line of [Remote], or the default
// (31) without one. Problems go to errors, one line each.
int configuredKeySampleMs(int periodMs, std::FILE *errors);

// The milliseconds without any key after which the samples slow down: the last KeyIdleMs line of
// [Remote], or the default (5000) without one; 0 keeps the full rate. Problems go to errors.
int configuredKeyIdleMs(std::FILE *errors);
