// The stream figures' table and its look-up.
#include "StreamFigures.h"

namespace {
// Not part of MPRIS proper: the Xesam audio fields, which some players add to their metadata.
// Where a player leaves them out, the track's own file gives them. The bounds leave room above
// every real stream (DSD at 22.6 MHz, 45 Mbit/s).
const StreamFigure StreamFigures[] = {
    { 0, "xesam:audioSampleRate", 1000, 1000, 100000000, &TrackFileFigures::Figures::sampleRateHz,
        1000 },
    { 1, "xesam:audioBitrate", 10000, 1000, 1000000000, &TrackFileFigures::Figures::bitRateKbps,
        1 },
    { 2, "xesam:audioChannels", 0, 1, 255, &TrackFileFigures::Figures::channels, 1 },
};
} // namespace

const StreamFigure *findStreamFigure(std::uintptr_t row)
{
    for (const StreamFigure &figure : StreamFigures) {
        if (figure.row == row)
            return &figure;
    }
    return nullptr;
}
