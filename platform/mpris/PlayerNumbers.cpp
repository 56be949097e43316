// The number checks: what counts as a number, and how it is brought into range.
#include "PlayerNumbers.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlayerNumbers {
namespace {
bool isSigned(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short
        || type == QMetaType::Long || type == QMetaType::SChar;
}

bool isUnsigned(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort
        || type == QMetaType::ULong || type == QMetaType::UChar;
}

bool isFloating(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// The value as a whole number saturated to 64 bits, for the range checks below.
std::optional<long double> whole(const QVariant &value)
{
    const int type = value.userType();
    if (isSigned(type))
        return static_cast<long double>(value.toLongLong());
    // Kept apart from the signed types: 2^64 - 1 read through toLongLong would wrap to -1, and
    // clamped would then give low instead of high.
    if (isUnsigned(type))
        return static_cast<long double>(value.toULongLong());
    if (isFloating(type)) {
        const double d = value.toDouble();
        // NaN compares false with both bounds, so it would pass the range checks and reach a cast
        // to qint64 that is undefined for it.
        if (!std::isfinite(d))
            return std::nullopt;
        return std::trunc(static_cast<long double>(d));
    }
    return std::nullopt;
}
} // namespace

std::optional<double> finite(const QVariant &value)
{
    const int type = value.userType();
    if (!isSigned(type) && !isUnsigned(type) && !isFloating(type))
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> clamped(const QVariant &value, qint64 low, qint64 high)
{
    const auto n = whole(value);
    if (!n)
        return std::nullopt;
    // Clamped before the cast: 1e300 with high at MaxTimeUs gives 2147483647000. low must not
    // exceed high.
    return static_cast<qint64>(std::clamp<long double>(*n, low, high));
}

std::optional<qint64> inRange(const QVariant &value, qint64 low, qint64 high)
{
    const auto n = whole(value);
    // The fraction is already gone here: with low 1, 0.9 is refused as 0, while 1.9 is taken as 1.
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return static_cast<qint64>(*n);
}
} // namespace PlayerNumbers
