// RemoteKeys: every key code the application acts on (the hand-held remote's and the unit's own
// four keys, plus the unit's key without an action), each with the label of what it does and the
// keypad group it sits in (both from the application's key table) and an optional keyboard
// shortcut, in the keypad's order.
#pragma once

#include <cstdint>

struct RemoteKey
{
    std::uint32_t code;
    const char *label;
    const char *group;
    int shortcut; // a Qt::Key value, 0 for none
};

const RemoteKey *remoteKeys(int &count);
