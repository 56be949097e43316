// The keypad's layout: where each key's button goes and its keyboard shortcut. What a key does,
// its name and its group come from the application's key table (KeyMap.h), so the keypad and the
// loop read one source; the unit's key without an action is the one button of its own.
#include "RemoteKeys.h"

#include "KeyMap.h"

#include <Qt>

#include <vector>

namespace {

struct Place
{
    std::uint32_t code;
    int shortcut; // a Qt::Key value, 0 for none
};

// Group by group, in the keypad's order.
const Place Layout[] = {
    { 0x02700000, Qt::Key_W },
    { 0x02100000, Qt::Key_T },
    { 0x03900000, Qt::Key_Y },
    { 0x03000000, Qt::Key_A },
    { 0x03C00000, Qt::Key_D },
    { 0x02040C00, Qt::Key_H },

    { 0x027C0000, Qt::Key_Left },
    { 0x02720000, Qt::Key_Space },
    { 0x02730200, Qt::Key_S },
    { 0x02730C00, Qt::Key_Right },
    { 0x02720600, Qt::Key_BracketLeft },
    { 0x02730800, Qt::Key_BracketRight },
    { 0x02730000, 0 },

    { 0x02018000, Qt::Key_Plus },
    { 0x02018400, Qt::Key_Minus },
    { 0x02004C00, Qt::Key_M },
    { 0x02004000, Qt::Key_F },
    { 0x02120000, Qt::Key_PageUp },
    { 0x02120400, Qt::Key_PageDown },

    { 0x03930C00, 0 },
    { 0x03920000, 0 },
    { 0x03930200, 0 },
    { 0x03980400, 0 },
    { 0x03980000, 0 },

    { 0x03300000, Qt::Key_L },
    { 0x03380000, Qt::Key_Up },
    { 0x03380400, Qt::Key_Down },

    { 0x02000100, Qt::Key_1 },
    { 0x02000600, Qt::Key_2 },
    { 0x02000400, Qt::Key_3 },
    { 0x02001800, Qt::Key_4 },
    { 0x02001C00, Qt::Key_5 },
    { 0x02001200, Qt::Key_6 },
    { 0x02001000, Qt::Key_7 },
    { 0x02006000, Qt::Key_8 },
    { 0x02006400, Qt::Key_9 },
    { 0x02000000, Qt::Key_0 },

    { 0x88888800, 0 },
    { 0x88888801, 0 },
    { 0x88888803, 0 },
    { 0x88888804, 0 },
    { 0x88888802, 0 },
};

// The unit's third key, which has no row in the key table.
constexpr RemoteKey UnitKeyWithoutAction { 0x88888802, "Key 3 (none)", "Unit keys", 0 };

std::vector<RemoteKey> build()
{
    std::vector<RemoteKey> keys;
    for (const Place &place : Layout) {
        const KeyRow *row = findKeyRow(place.code);
        keys.push_back(row ? RemoteKey { place.code, row->name, row->group, place.shortcut }
                           : UnitKeyWithoutAction);
    }
    return keys;
}

} // namespace

const RemoteKey *remoteKeys(int &count)
{
    static const std::vector<RemoteKey> keys = build();
    count = static_cast<int>(keys.size());
    return keys.data();
}
