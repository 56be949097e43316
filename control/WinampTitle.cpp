// WinampControl::displayTitle: turns Winamp's window text ("12. Artist - Title - Winamp") into
// the title shown in the window and on the LCD. It strips Winamp's marker, cuts the playlist
// number, then applies one table of replacements (accented letters to plain ones, a few words
// removed). Texts are Latin-1, one character per byte, in and out. The title of the last text is
// kept: the loop asks for it twice a cycle, and the text changes only with the track or status.
#include "WinampControl.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// Winamp's markers at the end of its window text, tried in this order, each on the result of the
// one before. A marker goes only when the text has at least minLength characters and ends in
// it exactly, case included: the first two need one character before them, the third none.
struct Marker
{
    const char *text;
    std::size_t minLength;
};
constexpr Marker Markers[] = {
    { " - Winamp", 10 },
    { " - Winamp [Paused]", 19 },
    { " - Winamp [Stopped]", 19 },
};

// Each pattern replaced everywhere, left to right, in table order. Patterns and replacements are
// Latin-1 bytes; "." in ".mp3" is the pattern character that matches any one character.
struct Replacement
{
    const char *pattern;
    const char *replacement;
};
constexpr Replacement Replacements[] = {
    { "[\xE9\xE8\xEB\xEA]", "e" }, // é è ë ê
    { "[\xC8\xC9\xCA\xCB]", "E" }, // È É Ê Ë
    { "[\xC0\xC1\xC2\xC3\xC4\xC5]", "A" }, // À Á Â Ã Ä Å
    { "[\xE0\xE4\xE2]", "a" }, // à ä â
    { "[\xF9\xFB\xFC]", "u" }, // ù û ü
    { "[\xEF\xEE\xEC]", "i" }, // ï î ì
    { "[\xDB\xDC]", "U" }, // Û Ü
    { "\xF6", "o" }, // ö
    { "\xE7", "c" }, // ç
    { "\xC7", "C" }, // Ç
    { "\xF1", "n" }, // ñ
    { ".mp3", "" },
    { "Artiste inconnu - ", "" },
    { "Unknown Artist - ", "" },
    { "Inconnu - ", "" },
};
constexpr std::size_t ReplacementCount = sizeof(Replacements) / sizeof(Replacements[0]);

std::string stripMarkers(std::string text)
{
    for (const Marker &marker : Markers) {
        const std::size_t length = std::strlen(marker.text);
        if (text.size() >= marker.minLength && text.size() >= length
            && text.compare(text.size() - length, length, marker.text) == 0)
            text.erase(text.size() - length);
    }
    return text;
}
} // namespace

// The table is compiled once per controller, so no pattern object is shared between threads
// (each thread has its own controller). It is not a thread_local: mingw-w64's GCC frees a
// thread's emulated TLS block before it runs the destructors of the thread's thread_local
// objects, so their destructors would write into freed heap memory when the thread ends. "."
// matches every character, newline included, as the patterns were written to mean.
void WinampControl::compileTitleReplacements()
{
    if (!m_titleReplacements.empty())
        return;
    m_titleReplacements.reserve(ReplacementCount);
    for (const Replacement &r : Replacements)
        m_titleReplacements.push_back({ QRegularExpression(QString::fromLatin1(r.pattern),
                                            QRegularExpression::DotMatchesEverythingOption),
            QString::fromLatin1(r.replacement) });
}

void WinampControl::displayTitle(QString &title)
{
    std::string text = m_windowSystem->windowText(window);
    // What GetWindowTextA gives into 1,024 bytes: a C string of at most 1,023 characters.
    text = text.substr(0, std::min(text.find('\0'), WindowSystem::MaxWindowText));
    if (m_titleSource == text) {
        title = m_title;
        return;
    }
    m_titleSource = text;
    text = stripMarkers(std::move(text));
    title = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));

    // Keep what follows the first "." and the blank after it; with no "." that drops the
    // first character. mid() past the end gives an empty text.
    title = title.mid(title.indexOf(QLatin1Char('.')) + 2);
    compileTitleReplacements();
    for (const TitleReplacement &r : m_titleReplacements)
        title.replace(r.pattern, r.replacement);
    m_title = title;
}
