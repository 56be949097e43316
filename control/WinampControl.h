// WinampControl: the link to Winamp. It finds Winamp's main window (class "Winamp v1.x", then
// "Winamp v2.x", then the title "Winamp"), sends Winamp's numeric commands (WM_COMMAND) and
// queries (WM_USER), keeps the volume and mute state this controller has set, and turns Winamp's
// playback figures and window text into the numbers and texts the window and the LCD show.
// Its volume starts from the player's own (Winamp's volume query) whenever a search finds a
// window it has not read before, follows it again whenever followPlayerVolume asks, and stays
// 127 while nothing can be read.
// Each thread keeps its own instance; nothing here is shared or locked.
#pragma once

#include "WindowSystem.h"

#include "TitleCleanup.h"

#include <QString>

#include <cstdint>
#include <string>

class WinampControl
{
public:
    explicit WinampControl(WindowSystem &windowSystem = defaultWindowSystem());

    // Searches for Winamp's window; a window not seen before gives its volume to `volume`.
    void findWindow();
    bool isFound() const { return window != 0; }

    // Replaces title with the display title derived from Winamp's window text, cleaned up.
    void displayTitle(QString &title);
    // The track's title in a window text: Winamp's marker stripped and the playlist number cut,
    // not yet cleaned up.
    static std::string trackTitleOf(std::string windowText);
    // The window's text as it is.
    std::string windowText() { return m_windowSystem->windowText(window); }

    void playPause();
    void previous();
    void next();
    void stop();
    void seekForward();
    void seekBack();
    void toggleShuffle();
    void full();

    void setVolume(std::int32_t value);
    void volumeUp();
    void volumeDown();
    void toggleMute();
    // Asks Winamp for its volume (WM_USER 122 with -666) and takes an answer of 1-255, which also
    // ends a mute (the volume was raised elsewhere); any other answer (0 is also what a missing
    // or hung window gives, and what a muted Winamp has) leaves the kept volume and the mute.
    void followPlayerVolume();

    std::int32_t sampleRate();
    std::int32_t bitRate();
    std::int32_t channels();

    // Winamp's answers as they are: the position in milliseconds, the length in seconds.
    std::int32_t positionMs();
    std::int32_t lengthS();
    // text must hold 64 bytes; receives "%d:%02d.%02d" (at most 11 characters), or an empty text
    // when Winamp gives no position above 0. The split is that of PositionSplit.h.
    void positionText(char *text);
    // The same figures, each cut to its low 8 bits; all 0 when there is no position.
    void positionParts(std::int8_t &minutes, std::int8_t &seconds, std::int8_t &hundredths);
    // text must hold 64 bytes; receives "%d:%02d", or an empty text when the length is not
    // above 0 or beyond 2,147,483 s (where it no longer fits in 32 bits as milliseconds).
    void lengthText(char *text);
    // The same figures, each cut to its low 8 bits; both 0 when there is no usable length.
    void lengthParts(std::int8_t &minutes, std::int8_t &seconds);
    // Playlist position counted from 1 and Winamp's status; either pointer may be null.
    void trackAndStatus(std::int32_t *trackNumber, std::int32_t *status);

    // Read directly by the owners (the player screen shows 0 while muted is 1).
    WindowHandle window = 0;
    std::uint8_t volume = 127;
    std::int32_t muted = 0;

private:
    void adoptPlayerVolume();

    std::intptr_t command(std::uintptr_t number, std::intptr_t lParam = 0);
    std::intptr_t query(std::uintptr_t wParam, std::intptr_t lParam);

    WindowSystem *m_windowSystem;
    WindowHandle m_volumeWindow = 0; // the window whose volume has been asked for
    TitleCleaner m_cleaner;
};
