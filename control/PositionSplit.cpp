// Splits a playback position with the single-precision factors (see PositionSplit.h).
#include "PositionSplit.h"

#include <cstdio>

namespace {
// The single-precision values nearest to 0.001 and 1/60, used in double precision:
// exactly 0.0010000000474974513 and 0.01666666753590107.
constexpr double MillisecondsToSeconds = static_cast<double>(0.001f);
constexpr double SecondsToMinutes = static_cast<double>(1.0f / 60.0f);
// Longest length in seconds whose value in milliseconds still fits in 32 signed bits.
constexpr std::int32_t LongestLength = 2147483;

std::int8_t low8(std::int32_t value)
{
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
}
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

std::int32_t usableLength(std::int32_t seconds)
{
    return (seconds <= 0 || seconds > LongestLength) ? 0 : seconds;
}

std::string positionText(std::int32_t milliseconds)
{
    if (milliseconds <= 0)
        return {};
    const PositionSplit split = splitPosition(milliseconds);
    char text[64];
    std::snprintf(
        text, sizeof text, "%d:%02d.%02d", split.minutes, split.seconds, split.hundredths);
    return text;
}

std::string lengthText(std::int32_t seconds)
{
    const std::int32_t length = usableLength(seconds);
    if (length == 0)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d", length / 60, length % 60);
    return text;
}

PositionParts positionParts(std::int32_t milliseconds)
{
    const PositionSplit split = splitPosition(milliseconds);
    return { low8(split.minutes), low8(split.seconds), low8(split.hundredths) };
}

PositionParts lengthParts(std::int32_t seconds)
{
    const std::int32_t length = usableLength(seconds);
    return { low8(length / 60), low8(length % 60), 0 };
}
