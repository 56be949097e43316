// The split of a playback position (milliseconds) into minutes, seconds and hundredths, and the
// texts and parts of a position and a length that the window and the LCD show, for every player.
// The split works with the single-precision factors 0.001 and 1/60 in double precision, so the
// figures shown stay what they have always been, the factors' small excess included.
#pragma once

#include <cstdint>
#include <string>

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

// "%d:%02d.%02d" (at most 11 characters), or an empty text for a position not above 0.
std::string positionText(std::int32_t milliseconds);
// "%d:%02d", or an empty text when the length is not above 0 or beyond 2,147,483 s (where it no
// longer fits in 32 bits as milliseconds).
std::string lengthText(std::int32_t seconds);
// The length in seconds when it is usable as above, else 0.
std::int32_t usableLength(std::int32_t seconds);

// The same figures, each cut to its low 8 bits; all 0 where the texts are empty.
struct PositionParts
{
    std::int8_t minutes = 0;
    std::int8_t seconds = 0;
    std::int8_t hundredths = 0;
};
PositionParts positionParts(std::int32_t milliseconds);
PositionParts lengthParts(std::int32_t seconds); // hundredths stay 0
