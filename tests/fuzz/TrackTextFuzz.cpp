// Fuzzing harness: the Latin-1 track title made from a player's metadata. The input's first byte
// chooses how the rest is read and what it becomes: a text converted with toLatin1Text under a
// byte limit (UTF-8 with bad sequences, or UTF-16 with lone surrogates), and the metadata and
// playback status of a PlayerState (title, artists, URL, track number, track id), whose title
// the Linux players give the LCD. Besides the sanitizers: texts keep to their limit and hold
// printable Latin-1 only, a smaller limit gives a prefix, printable Latin-1 passes unchanged, and
// the playlist position is not negative.
#include "FuzzCheck.h"
#include "Latin1Text.h"
#include "PlayerState.h"

#include <QStringList>
#include <QVariantMap>

#include <cstring>
#include <string>

namespace {
// The longest title the players keep.
constexpr std::size_t MaxTitle = 1023;

bool printableLatin1(const std::string &text)
{
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0))
            return false;
    }
    return true;
}

QString textFrom(std::uint8_t how, const std::uint8_t *data, std::size_t size)
{
    if (how & 0x80) {
        // UTF-16 code units, from an aligned copy.
        std::u16string units(size / 2, u'\0');
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
        return QString::fromUtf16(units.data(), qsizetype(units.size()));
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

void checkConversion(const QString &text, std::size_t limit)
{
    const std::string latin1 = toLatin1Text(text, limit);
    fuzzCheck(latin1.size() <= limit, "the text keeps to its limit");
    fuzzCheck(printableLatin1(latin1), "the text is printable Latin-1");
    const std::string longer = toLatin1Text(text, MaxTitle * 4);
    fuzzCheck(longer.compare(0, latin1.size(), latin1) == 0, "a smaller limit gives a prefix");
    fuzzCheck(
        toLatin1Text(QString::fromLatin1(longer.data(), qsizetype(longer.size())), longer.size())
            == longer,
        "printable Latin-1 passes unchanged");
}

// The text split at '|' into the metadata fields, in this order; the playback status last.
void checkTrackText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    const auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
    QVariantMap metadata;
    const char *const keys[] = { "xesam:title", "xesam:url", "mpris:trackid" };
    for (int i = 0; i < 3; ++i)
        if (!part(i).isEmpty())
            metadata.insert(QLatin1String(keys[i]), part(i));
    if (!part(3).isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), part(3).split(QLatin1Char(',')));
    if (!part(4).isEmpty())
        metadata.insert(QStringLiteral("xesam:trackNumber"), part(4).toInt());
    const QString status = part(5);

    PlayerState player(QStringLiteral(":1.1"), 1);
    player.applyPlayer(
        { { QStringLiteral("Metadata"), metadata }, { QStringLiteral("PlaybackStatus"), status } },
        PlayerState::Clock::time_point {});
    const std::string title = toLatin1Text(player.trackName(), MaxTitle);
    fuzzCheck(title.size() <= MaxTitle, "the title fits its limit");
    fuzzCheck(printableLatin1(title), "the title is printable Latin-1");
    fuzzCheck(player.playlistIndex() >= 0, "the playlist position is not negative");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t how = data[0];
    const QString text = textFrom(how, data + 1, size - 1);
    checkConversion(text, (how & 0x40) ? MaxTitle : (how & 0x3F));
    checkTrackText(text);
    return 0;
}
