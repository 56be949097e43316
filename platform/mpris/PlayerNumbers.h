// PlayerNumbers: the checks every number from a player passes where it enters the mirror. A
// player may send any D-Bus type and any value: NaN, infinities, 2^63 - 1, a double of 1e300, a
// string. A number is taken only when it is a number and finite, and is brought into the range
// its use allows (saturating, never wrapping), so that no later arithmetic can overflow: times in
// microseconds up to what a 32-bit count of milliseconds holds, volumes 0-1, rates 0-1000.
#pragma once

#include <QVariant>

#include <optional>

namespace PlayerNumbers {
// The longest time kept, in microseconds: 2^31 - 1 ms (24.8 days), so that a position in
// milliseconds and a length in seconds fit 32 signed bits.
constexpr qint64 MaxTimeUs = qint64(2147483647) * 1000;
constexpr double MaxRate = 1000.0;

// A finite number of any D-Bus numeric type (booleans, strings and containers are not numbers).
std::optional<double> finite(const QVariant &value);
// A whole number brought into [low, high]; integer types are taken exactly, doubles rounded
// toward zero.
std::optional<qint64> clamped(const QVariant &value, qint64 low, qint64 high);
// A whole number only when it lies in [low, high]: out of range counts as no value.
std::optional<qint64> inRange(const QVariant &value, qint64 low, qint64 high);
} // namespace PlayerNumbers
