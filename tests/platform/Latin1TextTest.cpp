// Latin-1 conversion of window texts: Latin-1 passes as it is, letters outside it are
// transliterated or replaced, and nothing but printable Latin-1 comes out, within the limit.
#include "Latin1Text.h"

#include <gtest/gtest.h>

namespace {
struct Case
{
    const char *utf8;
    const char *latin1;
};

TEST(Latin1Text, ConvertsToPrintableLatin1)
{
    const Case cases[] = {
        { "1. Les Érables - Café Noël - Winamp", "1. Les \xC9rables - Caf\xE9 No\xEBl - Winamp" },
        { "Ångström ÿ ß ÷", "\xC5ngstr\xF6m \xFF \xDF \xF7" },
        { "Żółta łódź",
            "Z\xF3lta l\xF3"
            "dz" },
        { "Mária Kőszegi", "M\xE1ria Koszegi" },
        { "Cœur de verre – live…", "Coeur de verre - live..." },
        { "“quoted” ‘single’", "\"quoted\" 'single'" },
        { "ﬁne ①", "fine 1" },
        { "Ω Δ 日本 🎵", "? ? ?? ?" },
        { "tab\there\nnew\x7f", "tab here new " },
        // Combining accents: composed with their letter, else dropped.
        { "Cafe\u0301 Noe\u0308l", "Caf\xE9 No\xEBl" },
        { "A\u030A C\u0327a",
            "\xC5 \xC7"
            "a" },
        { "L\u0301odz\u0301", "Lodz" },
        { "x\u0301 q\u0323\u0301", "x q" },
        { "e\u0323\u0302", "e" },
        { "\u0301start", "start" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(toLatin1Text(QString::fromUtf8(c.utf8), 1023), c.latin1) << c.utf8;
}

TEST(Latin1Text, StopsAtTheByteLimitWithoutSplittingATransliteration)
{
    EXPECT_EQ(toLatin1Text(QString(2000, QLatin1Char('a')), 1023).size(), 1023u);
    // "œ" needs two bytes; with one left it is left out rather than cut.
    EXPECT_EQ(toLatin1Text(QString::fromUtf8("abœ"), 3), "ab");
}
} // namespace
