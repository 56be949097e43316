// The key table: every key code with an action, one row each, and the small lookups over it.
#include "KeyMap.h"

#include <algorithm>
#include <iterator>

namespace {
using P = PlayerAction;
using A = KeyAction;

// Fills the places of a mode-dependent row where the key does nothing, since every row spells out
// all five cells.
constexpr KeyCell none { doing(A::Nothing), nullptr };

// The same deed in every mode, no label.
constexpr KeyRow everywhere(
    std::uint32_t code, KeyDeed deed, const char *name, const char *group, bool repeating = false)
{
    // Cells are found by position: keyCellFor uses the KeyModeGroup as the index. A new group
    // needs a further cell here and in each row written out in full.
    return { code,
        { { deed, nullptr }, { deed, nullptr }, { deed, nullptr }, { deed, nullptr },
            { deed, nullptr } },
        NoMode, repeating, name, group };
}

// The same deed in every mode, with a label in one group of modes only.
constexpr KeyRow everywhereLabelled(std::uint32_t code, KeyDeed deed, KeyModeGroup labelledIn,
    const char *label, const char *name, const char *group)
{
    // Only the label depends on the mode, not the deed: Channel + acts in every mode but shows
    // "CH+  " in the TV group alone. As the rows are constexpr, a group outside the cells would
    // stop the build.
    KeyRow row = everywhere(code, deed, name, group);
    row.cells[labelledIn].label = label;
    return row;
}

constexpr KeyRow modeKey(std::uint32_t code, Mode mode, const char *name, const char *group)
{
    // All cells hold the same RequestMode deed, so requestedMode alone tells one mode key from
    // another; the other kinds of row carry NoMode there.
    KeyRow row = everywhere(code, doing(A::RequestMode), name, group);
    row.requestedMode = mode;
    return row;
}

// Each code must appear once, because findKeyRow stops at the first match and would hide a second
// row. The codes do not follow the digits: 0x02000400 is 3 and 0x02000600 is 2. Labels are padded
// to five characters, as in "CH+  ". Removing a row also makes parseKeyAliases reject the [Keys]
// lines that name its code.
constexpr KeyRow rows[] = {
    modeKey(0x02000000, 0, "0", "Digits"),
    modeKey(0x02000100, 1, "1", "Digits"),
    modeKey(0x02000400, 3, "3", "Digits"),
    modeKey(0x02000600, 2, "2", "Digits"),
    modeKey(0x02001000, 7, "7", "Digits"),
    modeKey(0x02001200, 6, "6", "Digits"),
    modeKey(0x02001800, 4, "4", "Digits"),
    modeKey(0x02001C00, 5, "5", "Digits"),
    // Full: in the TV mode the viewer's full screen, in the Media Player mode its pause.
    { 0x02004000,
        { { tv(P::FullScreen), "Full." }, { mediaPlayer(P::Pause), "Full." },
            { music(P::FullScreen), nullptr }, none, none },
        NoMode, false, "Full", "Volume" },
    { 0x02004C00,
        { { tv(P::Mute), "Mute " }, { mediaPlayer(P::Mute), "Mute " }, { music(P::Mute), nullptr },
            { music(P::Mute), nullptr }, none },
        NoMode, false, "Mute", "Volume" },
    modeKey(0x02006000, 8, "8", "Digits"),
    modeKey(0x02006400, 9, "9", "Digits"),
    { 0x02018000,
        { { tv(P::VolumeUp), "Vol+ " }, { mediaPlayer(P::VolumeUp), "Vol+ " },
            { music(P::VolumeUp), nullptr }, { music(P::VolumeUp), nullptr }, none },
        NoMode, true, "Volume +", "Volume" },
    { 0x02018400,
        { { tv(P::VolumeDown), "Vol- " }, { mediaPlayer(P::VolumeDown), "Vol- " },
            { music(P::VolumeDown), nullptr }, { music(P::VolumeDown), nullptr }, none },
        NoMode, true, "Volume -", "Volume" },
    everywhere(0x02040C00, doing(A::ToggleVisibility), "Show/hide", "Modes"),
    modeKey(0x02100000, ModeTv, "TV", "Modes"),
    everywhereLabelled(0x02120000, tv(P::ChannelUp), InTv, "CH+  ", "Channel +", "Volume"),
    everywhereLabelled(0x02120400, tv(P::ChannelDown), InTv, "CH-  ", "Channel -", "Volume"),
    modeKey(0x02700000, ModeWinamp, "Winamp", "Modes"),
    everywhere(0x02720000, music(P::PlayPause), "Play/pause", "Winamp"),
    everywhere(0x02720600, music(P::SeekBack), "Back 5 s", "Winamp", true),
    everywhere(0x02730000, music(P::ToggleShuffle), "Shuffle", "Winamp"),
    everywhere(0x02730200, music(P::Stop), "Stop", "Winamp"),
    everywhere(0x02730800, music(P::SeekForward), "Fwd 5 s", "Winamp", true),
    everywhere(0x02730C00, music(P::Next), "Next", "Winamp"),
    everywhere(0x027C0000, music(P::Previous), "Previous", "Winamp"),
    modeKey(0x03000000, ModeAnalogClock, "Analog clock", "Modes"),
    everywhere(0x03300000, doing(A::LevelToggle), "Light 16/255", "Light"),
    everywhere(0x03380000, doing(A::LevelUp), "Light +16", "Light", true),
    everywhere(0x03380400, doing(A::LevelDown), "Light -16", "Light", true),
    modeKey(0x03900000, ModeMediaPlayer, "Media Player", "Modes"),
    everywhereLabelled(
        0x03920000, mediaPlayer(P::Pause), InMediaPlayer, "Pause", "MP pause", "Media Player"),
    everywhereLabelled(
        0x03930200, mediaPlayer(P::Stop), InMediaPlayer, "Stop ", "MP stop", "Media Player"),
    everywhereLabelled(
        0x03930C00, mediaPlayer(P::Play), InMediaPlayer, "Play ", "MP play", "Media Player"),
    everywhereLabelled(
        0x03980000, mediaPlayer(P::Next), InMediaPlayer, "Next ", "MP next", "Media Player"),
    everywhereLabelled(0x03980400, mediaPlayer(P::Previous), InMediaPlayer, "Prev.", "MP previous",
        "Media Player"),
    modeKey(0x03C00000, ModeDigitalClock, "Digital clock", "Modes"),
    // The panel keys; 0x88888802 has no row.
    everywhere(0x88888800, music(P::Next), "Next", "Unit keys"),
    everywhere(0x88888801, music(P::Previous), "Previous", "Unit keys"),
    everywhere(0x88888803, music(P::PlayPause), "Play/pause", "Unit keys"),
    everywhere(0x88888804, doing(A::ToggleVisibility), "Show/hide", "Unit keys"),
};
} // namespace

KeyModeGroup keyModeGroup(Mode mode)
{
    // The result is used as an index into a row's cells, so every mode must end in some group.
    switch (mode) {
    case ModeTv:
        return InTv;
    case ModeMediaPlayer:
        return InMediaPlayer;
    case ModeWinamp:
        return InWinamp;
    case ModeAnalogClock:
    // Both clocks share one cell, so a key cannot act differently in the two.
    case ModeDigitalClock:
        return InClocks;
    // Takes in each mode without a case above, so a new mode gets the last group's deeds until it
    // is given its own case.
    default:
        return InOtherModes;
    }
}

// Searches the table alone; aliases from PELOX.INI are not seen here. The row found lives as long
// as the program, so callers may keep the pointer.
const KeyRow *findKeyRow(std::uint32_t code)
{
    const auto found = std::find_if(
        std::begin(rows), std::end(rows), [code](const KeyRow &row) { return row.code == code; });
    // Turns the end position into nullptr, which callers test for: 0x88888802 has no row and gives
    // nullptr.
    return found == std::end(rows) ? nullptr : found;
}

// Returns a reference into row itself, so it must not outlive the row passed in.
const KeyCell &keyCellFor(const KeyRow &row, Mode currentMode)
{
    return row.cells[keyModeGroup(currentMode)];
}

std::uint8_t levelToggled(std::uint8_t level)
{
    // The test is "above 16", so 16 and anything darker go to 255 and the rest drop to 16: 100
    // becomes 16, and the next press gives 255.
    return level > 16 ? 16 : 255;
}

std::uint8_t levelRaised(std::uint8_t level)
{
    // The sum is an int and is capped before the cast: 250 gives 266, then 255. Without the cap
    // the cast would wrap it to 10.
    return static_cast<std::uint8_t>(std::min(level + 16, 255));
}

std::uint8_t levelLowered(std::uint8_t level)
{
    // The difference may be negative as an int: 5 gives -11, then 0, where a bare cast would give
    // 245. Because of the limits, a step up and one down need not cancel: 250 goes to 255, then to
    // 239.
    return static_cast<std::uint8_t>(std::max(level - 16, 0));
}

// With keyRowsEnd this forms a half-open range over the rows in table order, for code that needs
// them all.
const KeyRow *keyRowsBegin()
{
    return std::begin(rows);
}

const KeyRow *keyRowsEnd()
{
    // One past the last row: a bound to compare with, never to dereference.
    return std::end(rows);
}
