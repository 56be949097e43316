// WinampControl: Winamp's commands, queries, volume and mute, and the position and length texts.
// The display title lives in WinampTitle.cpp.
#include "WinampControl.h"

#include "PositionSplit.h"

#include <cstdio>

namespace {
// WM_COMMAND numbers.
constexpr std::uintptr_t CommandPrevious = 40044;
constexpr std::uintptr_t CommandPlay = 40045;
constexpr std::uintptr_t CommandPause = 40046;
constexpr std::uintptr_t CommandStop = 40047;
constexpr std::uintptr_t CommandNext = 40048;
constexpr std::uintptr_t CommandForward5s = 40060;
constexpr std::uintptr_t CommandBack5s = 40061;
constexpr std::uintptr_t CommandShuffle = 40023;
constexpr std::uintptr_t CommandFull = 40165;
constexpr std::intptr_t FullArgument = 0x10000;

// WM_USER query and setting numbers (lParam).
constexpr std::intptr_t QueryStatus = 104;
constexpr std::intptr_t QueryTime = 105; // wParam 0: position in ms, 1: length in s
constexpr std::intptr_t SetVolumeNumber = 122; // with wParam -666: asks for the volume
constexpr std::uintptr_t VolumeQueryArgument = std::uintptr_t(-666);
constexpr std::intptr_t QueryPlaylistPosition = 125;
constexpr std::intptr_t QueryStreamInfo = 126; // wParam 0: sample rate, 1: bit rate, 2: channels

constexpr std::int32_t VolumeStep = 16;
constexpr std::int32_t VolumeMax = 255;

// Winamp answers with 32-bit values.
std::int32_t answer32(std::intptr_t answer)
{
    return static_cast<std::int32_t>(answer);
}
} // namespace

WinampControl::WinampControl(WindowSystem &windowSystem)
    : m_windowSystem(&windowSystem)
{
    volume = 127;
    muted = 0;
    findWindow();
}

void WinampControl::findWindow()
{
    struct Search
    {
        const char *className;
        const char *title;
    };
    static constexpr Search searches[] = {
        { "Winamp v1.x", nullptr },
        { "Winamp v2.x", nullptr },
        { nullptr, "Winamp" },
    };
    window = 0;
    for (const Search &search : searches) {
        window = m_windowSystem->findWindow(search.className, search.title);
        if (window != 0)
            break;
    }
    adoptPlayerVolume();
}

// Asked once for each window found. An answer of 1-255 is the player's volume. 0 is also what a
// missing or hung window answers, so it leaves the volume as it is (127 at start); a negative
// answer (the player's volume is not known yet) is asked again at the next search.
void WinampControl::adoptPlayerVolume()
{
    if (window == 0 || window == m_volumeWindow)
        return;
    const std::int32_t answer = answer32(query(VolumeQueryArgument, SetVolumeNumber));
    if (answer < 0)
        return;
    m_volumeWindow = window;
    if (answer > 0 && answer <= VolumeMax)
        volume = static_cast<std::uint8_t>(answer);
}

void WinampControl::followPlayerVolume()
{
    if (window == 0)
        return;
    const std::int32_t answer = answer32(query(VolumeQueryArgument, SetVolumeNumber));
    if (answer <= 0 || answer > VolumeMax)
        return;
    volume = static_cast<std::uint8_t>(answer);
    // Muted, Winamp was sent 0: a volume above it was set elsewhere, which ends the mute.
    muted = 0;
}

std::intptr_t WinampControl::command(std::uintptr_t number, std::intptr_t lParam)
{
    return m_windowSystem->sendMessage(window, WM_COMMAND_MESSAGE, number, lParam);
}

std::intptr_t WinampControl::query(std::uintptr_t wParam, std::intptr_t lParam)
{
    return m_windowSystem->sendMessage(window, WM_USER_MESSAGE, wParam, lParam);
}

void WinampControl::playPause()
{
    const std::int32_t status = answer32(query(0, QueryStatus));
    // 1 is playing and 3 paused: pause toggles both; every other status starts playback.
    command((status == 1 || status == 3) ? CommandPause : CommandPlay);
}

void WinampControl::previous()
{
    command(CommandPrevious);
}

void WinampControl::next()
{
    command(CommandNext);
}

void WinampControl::stop()
{
    command(CommandStop);
}

void WinampControl::seekForward()
{
    command(CommandForward5s);
}

void WinampControl::seekBack()
{
    command(CommandBack5s);
}

void WinampControl::toggleShuffle()
{
    command(CommandShuffle);
}

void WinampControl::full()
{
    command(CommandFull, FullArgument);
}

void WinampControl::setVolume(std::int32_t value)
{
    if (muted == 1) {
        query(0, SetVolumeNumber);
        return;
    }
    const auto kept = static_cast<std::uint8_t>(value & 0xFF);
    query(kept, SetVolumeNumber);
    volume = kept;
}

void WinampControl::volumeUp()
{
    const std::int32_t raised = volume + VolumeStep;
    volume = static_cast<std::uint8_t>(raised >= VolumeMax ? VolumeMax : raised);
    setVolume(volume);
}

void WinampControl::volumeDown()
{
    const std::int32_t lowered = volume - VolumeStep;
    volume = static_cast<std::uint8_t>(lowered <= 0 ? 0 : lowered);
    setVolume(volume);
}

void WinampControl::toggleMute()
{
    muted = muted == 1 ? 0 : 1;
    setVolume(volume);
}

std::int32_t WinampControl::sampleRate()
{
    return answer32(query(0, QueryStreamInfo));
}

std::int32_t WinampControl::bitRate()
{
    return answer32(query(1, QueryStreamInfo));
}

std::int32_t WinampControl::channels()
{
    return answer32(query(2, QueryStreamInfo));
}

void WinampControl::positionText(char *text)
{
    const std::string shown = ::positionText(positionMs());
    std::snprintf(text, 64, "%s", shown.c_str());
}

void WinampControl::positionParts(
    std::int8_t &minutes, std::int8_t &seconds, std::int8_t &hundredths)
{
    const PositionParts parts = ::positionParts(positionMs());
    minutes = parts.minutes;
    seconds = parts.seconds;
    hundredths = parts.hundredths;
}

void WinampControl::lengthText(char *text)
{
    const std::string shown = ::lengthText(lengthS());
    std::snprintf(text, 64, "%s", shown.c_str());
}

void WinampControl::lengthParts(std::int8_t &minutes, std::int8_t &seconds)
{
    const PositionParts parts = ::lengthParts(lengthS());
    minutes = parts.minutes;
    seconds = parts.seconds;
}

std::int32_t WinampControl::positionMs()
{
    return answer32(query(0, QueryTime));
}

std::int32_t WinampControl::lengthS()
{
    return answer32(query(1, QueryTime));
}

void WinampControl::trackAndStatus(std::int32_t *trackNumber, std::int32_t *status)
{
    const std::int32_t position = answer32(query(0, QueryPlaylistPosition));
    const std::int32_t state = answer32(query(0, QueryStatus));
    // Counted from 1; wraps rather than overflows on a nonsensical answer.
    if (trackNumber)
        *trackNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) + 1u);
    if (status)
        *status = state;
}
