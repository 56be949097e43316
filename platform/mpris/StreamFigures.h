// StreamFigures: where the stream figures the LCD and the window show (sample rate, bit rate,
// channels) come from on Linux: the metadata key a player may publish each under, its unit and
// sane range, and the figure of the track's own file that stands in where a player publishes
// none.
#pragma once

#include "TrackFileFigures.h"

#include <cstdint>

struct StreamFigure
{
    std::uintptr_t row; // 0 sample rate, 1 bit rate, 2 channels
    const char *metadataKey; // where a player publishes the figure, if it does
    std::int64_t scaleFrom; // values from here up are in the smaller unit (Hz, bit/s)...
    int divisor; // ...and are divided by this to give the shown unit (kHz, kbit/s)
    std::int64_t maxValue; // larger values are nonsense and count as unknown
    int TrackFileFigures::Figures::*fileFigure; // the figure read from the track's file...
    int fileDivisor; // ...divided by this for the shown unit
};

// nullptr for a row that has no figure.
const StreamFigure *findStreamFigure(std::uintptr_t row);
