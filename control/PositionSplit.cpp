// Splits a playback position with the single-precision factors (see PositionSplit.h).
#include "PositionSplit.h"

namespace {
// The single-precision values nearest to 0.001 and 1/60, used in double precision:
// exactly 0.0010000000474974513 and 0.01666666753590107.
constexpr double MillisecondsToSeconds = static_cast<double>(0.001f);
constexpr double SecondsToMinutes = static_cast<double>(1.0f / 60.0f);
} // namespace

PositionSplit splitPosition(std::int32_t milliseconds)
{
    PositionSplit split;
    if (milliseconds <= 0)
        return split;
    const double s = milliseconds * MillisecondsToSeconds;
    split.minutes = static_cast<std::int32_t>(s * SecondsToMinutes); // truncates toward zero
    double rest = s - 60.0 * split.minutes;
    // After a carry into the next minute the rest is a little below zero; far out (from about
    // 200,000,000 ms) it would reach a negative hundredth, so a carried minute shows :00.00.
    if (rest < 0.0)
        rest = 0.0;
    split.seconds = static_cast<std::int32_t>(rest);
    split.hundredths = static_cast<std::int32_t>((rest - split.seconds) * 100.0);
    return split;
}
