// The rows of hostile property values, and their look-up by name.
#include "HostileValues.h"

#include <cmath>
#include <limits>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr qlonglong MaxInt64 = std::numeric_limits<qlonglong>::max();
constexpr qlonglong MinInt64 = std::numeric_limits<qlonglong>::min();

// Stands in for the half of a row that overrides nothing, so both function pointers are set and
// can be called without a null check.
QVariantMap none()
{
    return {};
}

QVariantMap property(const char *name, const QVariant &value)
{
    return { { QString::fromLatin1(name), value } };
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of the
// struct; each call builds a fresh map.
const HostileValues Rows[] = {
    { "nan-volume", [] { return property("Volume", NaN); }, none },
    { "infinite-volume", [] { return property("Volume", Infinity); }, none },
    { "negative-volume", [] { return property("Volume", -5.0); }, none },
    { "text-volume", [] { return property("Volume", QStringLiteral("nan")); }, none },
    { "max-position", [] { return property("Position", MaxInt64); }, none },
    { "min-position", [] { return property("Position", MinInt64); }, none },
    { "huge-rate",
        [] {
            // Both values fit their types, but 1e308 times about 4.6e18 passes the double limit of
            // about 1.8e308 and becomes infinity.
            return QVariantMap { { QStringLiteral("Rate"), 1e308 },
                { QStringLiteral("Position"), MaxInt64 / 2 } };
        },
        none },
    { "nan-rate", [] { return property("Rate", NaN); }, none },
    { "max-length", none, [] { return property("mpris:length", MaxInt64); } },
    { "double-length", none, [] { return property("mpris:length", 1e300); } },
    { "wide-figures", none,
        [] {
            // Figures too wide for 32 bits: cut to its low 32 bits, 2^33 becomes 0 and 2^32 + 2
            // becomes a believable 2.
            return QVariantMap { { QStringLiteral("xesam:audioSampleRate"), qlonglong(1) << 33 },
                { QStringLiteral("xesam:audioBitrate"), qlonglong(6059439520000) },
                { QStringLiteral("xesam:audioChannels"), (qlonglong(1) << 32) + 2 } };
        } },
    { "nan-figures", none,
        [] {
            return QVariantMap { { QStringLiteral("xesam:audioSampleRate"), NaN },
                { QStringLiteral("xesam:audioBitrate"), -Infinity },
                { QStringLiteral("xesam:audioChannels"), 1e300 } };
        } },
    { "huge-track-number", none,
        [] { return property("xesam:trackNumber", std::numeric_limits<int>::max()); } },
};
} // namespace

// The match is exact and case-sensitive. The result points into the static table, so it stays
// valid while the program runs and the caller must not free it.
const HostileValues *findHostileValues(const QString &name)
{
    for (const HostileValues &row : Rows) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// Keeps the order of the table.
QStringList hostileValueNames()
{
    QStringList names;
    for (const HostileValues &row : Rows)
        names.append(QString::fromLatin1(row.name));
    return names;
}
