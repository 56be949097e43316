// WinampControl::displayTitle: turns Winamp's window text ("12. Artist - Title - Winamp") into
// the title shown in the window and on the LCD. It strips Winamp's marker and cuts the playlist
// number (trackTitleOf), then passes the title through the clean-up every player's title passes
// (TitleCleanup.h). Texts are Latin-1, one character per byte, in and out.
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

std::string WinampControl::trackTitleOf(std::string text)
{
    // What GetWindowTextA gives into 1,024 bytes: a C string of at most 1,023 characters.
    text = stripMarkers(text.substr(0, std::min(text.find('\0'), WindowSystem::MaxWindowText)));
    // Keep what follows the first "." and the blank after it; with no "." that drops the
    // first character. Past the end gives an empty text.
    const std::size_t dot = text.find('.');
    const std::size_t from = dot == std::string::npos ? 1 : dot + 2;
    return from >= text.size() ? std::string() : text.substr(from);
}

void WinampControl::displayTitle(QString &title)
{
    const std::string cut = trackTitleOf(m_windowSystem->windowText(window));
    title = m_cleaner.clean(QString::fromLatin1(cut.data(), static_cast<qsizetype>(cut.size())));
}
