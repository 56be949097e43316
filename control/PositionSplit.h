// The split of Winamp's playback position (milliseconds) into minutes, seconds and hundredths.
// It works with the single-precision factors 0.001 and 1/60 in double precision, so the figures
// shown stay what they have always been, the factors' small excess included.
#pragma once

#include <cstdint>

struct PositionSplit
{
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t hundredths = 0;
};

// All zero for milliseconds <= 0. Up to 10,079,998 ms this equals the integer split; from
// 10,079,999 ms on the factors' excess can carry a position just short of a whole minute into
// that minute (10,079,999 ms gives 168:00.00), and then the seconds and hundredths show 0.
PositionSplit splitPosition(std::int32_t milliseconds);
