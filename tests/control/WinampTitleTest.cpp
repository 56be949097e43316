// Tests of WinampControl::displayTitle: window texts and the titles they give, through
// FakeWindowSystem. Texts are written as Latin-1 bytes.
#include "FakeWindowSystem.h"
#include "WinampControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QString latin1(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct TitleCase
{
    std::string windowText;
    std::string title;
};

// Window texts are printed with their non-ASCII bytes escaped.
void PrintTo(const TitleCase &c, std::ostream *out)
{
    static const char hex[] = "0123456789ABCDEF";
    *out << '"';
    for (unsigned char b : c.windowText) {
        if (b >= 0x20 && b < 0x7F)
            *out << static_cast<char>(b);
        else
            *out << "\\x" << hex[b >> 4] << hex[b & 0xF];
    }
    *out << '"';
}

class WinampTitle : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(WinampTitle, FromWindowText)
{
    FakeWindowSystem ws;
    ws.addWindow("Winamp v2.x", "Winamp", GetParam().windowText);
    WinampControl control(ws);
    ws.clearMessages(); // the construction's volume query
    QString title = QStringLiteral("stale");
    control.displayTitle(title);
    EXPECT_EQ(title, latin1(GetParam().title));
    EXPECT_TRUE(ws.messages().empty()) << "the title is read, nothing is sent";
}

INSTANTIATE_TEST_SUITE_P(Table, WinampTitle,
    ::testing::Values(TitleCase { "1. Artist - Title - Winamp", "Artist - Title" },
        TitleCase { "12. Artist - Title - Winamp [Paused]", "Artist - Title" },
        TitleCase { "3. Artiste inconnu - Piste 1.mp3 - Winamp [Stopped]", "Piste 1" },
        TitleCase { "1. Caf\xE9 - No\xEBl - Winamp", "Cafe - Noel" },
        TitleCase { "7. Inconnu - Se\xF1or \xC7"
                    "a - Winamp",
            "Senor Ca" },
        // Î, Õ and õ are not in the table.
        TitleCase {
            "1. \xC0\xC9\xCE\xD5\xDC \xE0\xE9\xEE\xF5\xFC - Winamp", "AE\xCE\xD5U aei\xF5u" },
        TitleCase { "1. M\xF6"
                    "bius - S\xF3la - Winamp",
            "Mobius - S\xF3la" },
        TitleCase { "1. St. Anne - Hymn - Winamp", "St. Anne - Hymn" },
        TitleCase { "2. Best of mp3 - Winamp", "Best of" },
        TitleCase { "1. Song.MP3 - Winamp", "Song.MP3" },
        TitleCase { "1.Artist - Winamp", "rtist" }, TitleCase { "Winamp 2.91", "1" },
        TitleCase { "Winamp", "inamp" }, TitleCase { " - Winamp [Stopped]", "" },
        TitleCase { " - Winamp", "- Winamp" },
        TitleCase { " - Winamp [Paused]", "- Winamp [Paused]" },
        // The words go anywhere in the text, and "." in the mp3 pattern matches a newline too.
        TitleCase { "4. A - Unknown Artist - B - Inconnu - C - Winamp", "A - B - C" },
        TitleCase { "5. One\nmp3 Two - Winamp", "One Two" },
        // Marker case counts, and only a marker at the very end goes.
        TitleCase { "1. Song - winamp", "Song - winamp" },
        TitleCase { "1. Song - Winamp - Winamp", "Song - Winamp" }, TitleCase { "", "" }));

TEST(WinampTitle, EmptyWhenTheTextCannotBeRead)
{
    FakeWindowSystem ws;
    QString title = QStringLiteral("stale");
    WinampControl absent(ws);
    absent.displayTitle(title);
    EXPECT_TRUE(title.isEmpty()) << "no window";

    const WindowHandle w = ws.addWindow("Winamp v2.x", "1. Song - Winamp");
    ws.setTextReadable(w, false);
    WinampControl unreadable(ws);
    ASSERT_TRUE(unreadable.isFound());
    title = QStringLiteral("stale");
    unreadable.displayTitle(title);
    EXPECT_TRUE(title.isEmpty()) << "unreadable text";
}

// 2,000 characters arrive cut at 1,023, so the marker at the end is gone before it is looked for.
TEST(WinampTitle, LongTextIsCutAt1023)
{
    std::string text = "1. " + std::string(1988, 'a') + " - Winamp";
    ASSERT_EQ(text.size(), 2000u);
    FakeWindowSystem ws;
    ws.addWindow("Winamp v2.x", "Winamp", text);
    WinampControl control(ws);
    QString title;
    control.displayTitle(title);
    EXPECT_EQ(title, QString(1020, QLatin1Char('a')));
}

// The title is kept for the text it came from: it follows every change of the text, back to an
// earlier one too, and a window that vanishes leaves no stale title behind.
TEST(WinampTitle, FollowsEveryChangeOfTheText)
{
    FakeWindowSystem ws;
    const WindowHandle w = ws.addWindow("Winamp v2.x", "Winamp", "1. Caf\xE9 - Winamp");
    WinampControl control(ws);
    struct Step
    {
        const char *text; // nullptr: the window goes
        const char *title;
    };
    const Step steps[] = {
        { "1. Caf\xE9 - Winamp", "Cafe" },
        { "1. Caf\xE9 - Winamp", "Cafe" },
        { "1. Caf\xE9 - Winamp [Paused]", "Cafe" },
        { "2. No\xEBl - Winamp", "Noel" },
        { "1. Caf\xE9 - Winamp", "Cafe" },
        { nullptr, "" },
    };
    for (const Step &s : steps) {
        if (s.text)
            ws.setText(w, s.text);
        else
            ws.removeWindow(w);
        QString title = QStringLiteral("stale");
        control.displayTitle(title);
        EXPECT_EQ(title, latin1(s.title)) << (s.text ? s.text : "(gone)");
    }
}

} // namespace
