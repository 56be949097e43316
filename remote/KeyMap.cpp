// The key table: every key code with an action, one row each, and the small lookups over it.
#include "KeyMap.h"

#include <algorithm>
#include <iterator>

namespace {
using A = KeyAction;

constexpr KeyCell none { A::Nothing, nullptr };

// The same action in every mode, no label.
constexpr KeyRow everywhere(std::uint32_t code, KeyAction action, bool repeating = false)
{
    // keyCellFor indexes these five cells with a KeyModeGroup value, so their order has to match
    // that enumeration.
    return { code,
        { { action, nullptr }, { action, nullptr }, { action, nullptr }, { action, nullptr },
            { action, nullptr } },
        NoMode, repeating };
}

// The same action in every mode, with a label in one group of modes only.
constexpr KeyRow everywhereLabelled(
    std::uint32_t code, KeyAction action, KeyModeGroup labelledIn, const char *label)
{
    // Only the label is limited to one group; the action stays in all five cells, so the key still
    // works in the other modes.
    KeyRow row = everywhere(code, action);
    row.cells[labelledIn].label = label;
    return row;
}

// A key that asks for mode whatever the current mode is. Mode 0 is a real request (0x02000000), so
// requestedMode must be compared with NoMode, not tested for zero.
constexpr KeyRow modeKey(std::uint32_t code, Mode mode)
{
    KeyRow row = everywhere(code, A::RequestMode);
    row.requestedMode = mode;
    return row;
}

// Rows need no sorting, since findKeyRow scans them and KeyLookup sorts its own copy of the codes.
// Each code must be unique, though: findKeyRow would return the first duplicate, while KeyLookup
// would keep the last. The array lives for the whole program, so the row pointers that KeyLookup
// stores stay valid.
constexpr KeyRow rows[] = {
    modeKey(0x02000000, 0),
    modeKey(0x02000100, 1),
    modeKey(0x02000400, 3),
    modeKey(0x02000600, 2),
    modeKey(0x02001000, 7),
    modeKey(0x02001200, 6),
    modeKey(0x02001800, 4),
    modeKey(0x02001C00, 5),
    // Full: in the TV mode the viewer's full screen, in the Media Player mode its pause.
    { 0x02004000,
        { { A::TvFull, "Full." }, { A::MediaPause, "Full." }, { A::WinampFull, nullptr }, none,
            none },
        NoMode, false },
    { 0x02004C00,
        { { A::TvMute, "Mute " }, { A::MediaMute, "Mute " }, { A::WinampToggleMute, nullptr },
            { A::WinampToggleMute, nullptr }, none },
        NoMode, false },
    modeKey(0x02006000, 8),
    modeKey(0x02006400, 9),
    { 0x02018000,
        { { A::TvVolumeUp, "Vol+ " }, { A::MediaVolumeUp, "Vol+ " }, { A::WinampVolumeUp, nullptr },
            { A::WinampVolumeUp, nullptr }, none },
        NoMode, true },
    { 0x02018400,
        { { A::TvVolumeDown, "Vol- " }, { A::MediaVolumeDown, "Vol- " },
            { A::WinampVolumeDown, nullptr }, { A::WinampVolumeDown, nullptr }, none },
        NoMode, true },
    everywhere(0x02040C00, A::ToggleVisibility),
    modeKey(0x02100000, ModeTv),
    everywhereLabelled(0x02120000, A::TvChannelUp, InTv, "CH+  "),
    everywhereLabelled(0x02120400, A::TvChannelDown, InTv, "CH-  "),
    modeKey(0x02700000, ModeWinamp),
    everywhere(0x02720000, A::WinampPlayPause),
    everywhere(0x02720600, A::Winamp40061, true),
    everywhere(0x02730000, A::Winamp40023),
    everywhere(0x02730200, A::WinampStop),
    everywhere(0x02730800, A::Winamp40060, true),
    everywhere(0x02730C00, A::WinampNext),
    everywhere(0x027C0000, A::WinampPrevious),
    modeKey(0x03000000, ModeAnalogClock),
    everywhere(0x03300000, A::LevelToggle),
    everywhere(0x03380000, A::LevelUp, true),
    everywhere(0x03380400, A::LevelDown, true),
    modeKey(0x03900000, ModeMediaPlayer),
    everywhereLabelled(0x03920000, A::MediaPause, InMediaPlayer, "Pause"),
    everywhereLabelled(0x03930200, A::MediaStop, InMediaPlayer, "Stop "),
    everywhereLabelled(0x03930C00, A::MediaPlay, InMediaPlayer, "Play "),
    everywhereLabelled(0x03980000, A::MediaNext, InMediaPlayer, "Next "),
    everywhereLabelled(0x03980400, A::MediaPrevious, InMediaPlayer, "Prev."),
    modeKey(0x03C00000, ModeDigitalClock),
    // The panel keys; 0x88888802 has no row.
    everywhere(0x88888800, A::WinampNext),
    everywhere(0x88888801, A::WinampPrevious),
    everywhere(0x88888803, A::WinampPlayPause),
    everywhere(0x88888804, A::ToggleVisibility),
};
} // namespace

// A mode not listed falls into InOtherModes, so keyCellFor gets a group for any mode number.
KeyModeGroup keyModeGroup(Mode mode)
{
    switch (mode) {
    case ModeTv:
        return InTv;
    case ModeMediaPlayer:
        return InMediaPlayer;
    case ModeWinamp:
        return InWinamp;
    case ModeAnalogClock:
    case ModeDigitalClock:
        return InClocks;
    default:
        return InOtherModes;
    }
}

// Knows the table's own codes only; codes added as aliases are found through KeyLookup::find.
const KeyRow *findKeyRow(std::uint32_t code)
{
    const auto found = std::find_if(
        std::begin(rows), std::end(rows), [code](const KeyRow &row) { return row.code == code; });
    return found == std::end(rows) ? nullptr : found;
}

// The reference points into row itself and lasts as long as it does. For row 0x02004000 in ModeTv
// it is the cell with TvFull and "Full.".
const KeyCell &keyCellFor(const KeyRow &row, Mode currentMode)
{
    return row.cells[keyModeGroup(currentMode)];
}

// Level 16 counts as low, so repeated presses alternate between 16 and 255; a level of 0 goes to
// 255 and one of 100 to 16.
std::uint8_t levelToggled(std::uint8_t level)
{
    return level > 16 ? 16 : 255;
}

// The sum is computed as int and capped before narrowing: 250 gives 266, then 255, where a plain
// 8-bit sum would wrap to 10.
std::uint8_t levelRaised(std::uint8_t level)
{
    return static_cast<std::uint8_t>(std::min(level + 16, 255));
}

// The difference may be negative as an int, so 10 gives -6 and then 0 instead of wrapping to 250.
// After a cap, lowering does not undo raising: 250 goes to 255, then to 239.
std::uint8_t levelLowered(std::uint8_t level)
{
    return static_cast<std::uint8_t>(std::max(level - 16, 0));
}

const KeyRow *keyRowsBegin()
{
    return std::begin(rows);
}

// One past the last row, to compare with and never to dereference.
const KeyRow *keyRowsEnd()
{
    return std::end(rows);
}
