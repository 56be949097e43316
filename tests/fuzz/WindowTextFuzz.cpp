// Fuzzing harness: the Latin-1 window text made from a player's metadata (toLatin1Text) and the
// status marker it ends in (findWinampStatus). The input's first byte chooses the byte limit and
// how the rest is read: as UTF-8 (bad sequences included) or as UTF-16 (lone surrogates
// included). Besides the sanitizers: the text keeps to the limit, holds printable Latin-1 only,
// a smaller limit gives a prefix of the same text, printable Latin-1 passes unchanged, and any
// status string maps to one of the three Winamp markers.
#include "FuzzCheck.h"
#include "Latin1Text.h"
#include "WinampMessages.h"
#include "WindowSystem.h"

#include <cstring>
#include <string>

namespace {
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t how = data[0];
    const QString text = textFrom(how, data + 1, size - 1);
    const std::size_t limit = (how & 0x40) ? WindowSystem::MaxWindowText : (how & 0x3F);
    const std::string latin1 = toLatin1Text(text, limit);
    fuzzCheck(latin1.size() <= limit, "the text keeps to its limit");
    fuzzCheck(printableLatin1(latin1), "the text is printable Latin-1");
    const std::string longer = toLatin1Text(text, WindowSystem::MaxWindowText * 4);
    fuzzCheck(longer.compare(0, latin1.size(), latin1) == 0, "a smaller limit gives a prefix");

    // What comes out goes through unchanged: printable Latin-1 is its own conversion.
    fuzzCheck(
        toLatin1Text(QString::fromLatin1(longer.data(), qsizetype(longer.size())), longer.size())
            == longer,
        "printable Latin-1 passes unchanged");

    const WinampStatus &status = findWinampStatus(text);
    const std::string marker = status.titleMarker;
    fuzzCheck(marker.empty() || marker == " [Paused]" || marker == " [Stopped]",
        "the status marker is one of Winamp's");
    return 0;
}
