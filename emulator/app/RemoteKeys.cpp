// The keypad's table. Digits request the digit modes; the rest are labelled by their action.
#include "RemoteKeys.h"

#include <Qt>

namespace {

// Holds a fixed table that pairs each key code with the text, group and shortcut shown for it, and
// hands it out as a bare array with its length. Rows of one group stand together, and within a
// group the order is by hand, not by code: the last group puts 0x88888802 after 0x88888804. Labels
// repeat across groups ("Next" is both 0x02730C00 and 0x88888800), so only the code tells two rows
// apart. No two rows share a nonzero shortcut.
const RemoteKey Keys[] = {
    { 0x02700000, "Winamp", "Modes", Qt::Key_W },
    { 0x02100000, "TV", "Modes", Qt::Key_T },
    { 0x03900000, "Media Player", "Modes", Qt::Key_Y },
    { 0x03000000, "Analog clock", "Modes", Qt::Key_A },
    { 0x03C00000, "Digital clock", "Modes", Qt::Key_D },
    { 0x02040C00, "Show/hide", "Modes", Qt::Key_H },

    { 0x027C0000, "Previous", "Winamp", Qt::Key_Left },
    { 0x02720000, "Play/pause", "Winamp", Qt::Key_Space },
    { 0x02730200, "Stop", "Winamp", Qt::Key_S },
    { 0x02730C00, "Next", "Winamp", Qt::Key_Right },
    { 0x02720600, "Back 5 s", "Winamp", Qt::Key_BracketLeft },
    { 0x02730800, "Fwd 5 s", "Winamp", Qt::Key_BracketRight },
    { 0x02730000, "Command 40023", "Winamp", 0 },

    { 0x02018000, "Volume +", "Volume", Qt::Key_Plus },
    { 0x02018400, "Volume -", "Volume", Qt::Key_Minus },
    { 0x02004C00, "Mute", "Volume", Qt::Key_M },
    { 0x02004000, "Full", "Volume", Qt::Key_F },
    { 0x02120000, "Channel +", "Volume", Qt::Key_PageUp },
    { 0x02120400, "Channel -", "Volume", Qt::Key_PageDown },

    { 0x03930C00, "MP play", "Media Player", 0 },
    { 0x03920000, "MP pause", "Media Player", 0 },
    { 0x03930200, "MP stop", "Media Player", 0 },
    { 0x03980400, "MP previous", "Media Player", 0 },
    { 0x03980000, "MP next", "Media Player", 0 },

    { 0x03300000, "Light 16/255", "Light", Qt::Key_L },
    { 0x03380000, "Light +16", "Light", Qt::Key_Up },
    { 0x03380400, "Light -16", "Light", Qt::Key_Down },

    { 0x02000100, "1", "Digits", Qt::Key_1 },
    { 0x02000600, "2", "Digits", Qt::Key_2 },
    { 0x02000400, "3", "Digits", Qt::Key_3 },
    { 0x02001800, "4", "Digits", Qt::Key_4 },
    { 0x02001C00, "5", "Digits", Qt::Key_5 },
    { 0x02001200, "6", "Digits", Qt::Key_6 },
    { 0x02001000, "7", "Digits", Qt::Key_7 },
    { 0x02006000, "8", "Digits", Qt::Key_8 },
    { 0x02006400, "9", "Digits", Qt::Key_9 },
    { 0x02000000, "0", "Digits", Qt::Key_0 },

    { 0x88888800, "Next", "Unit keys", 0 },
    { 0x88888801, "Previous", "Unit keys", 0 },
    { 0x88888803, "Play/pause", "Unit keys", 0 },
    { 0x88888804, "Show/hide", "Unit keys", 0 },
    { 0x88888802, "Key 3 (none)", "Unit keys", 0 },
};

} // namespace

// The pointer refers to static storage, so it stays valid for the whole run and the caller must
// not free it.
const RemoteKey *remoteKeys(int &count)
{
    // Derived from the array, so a row added or removed above needs no second edit here.
    count = static_cast<int>(sizeof Keys / sizeof Keys[0]);
    return Keys;
}
