// PlayerNames where players are found by their windows (Windows): none to name.
#include "PlayerNames.h"

bool playersAreNamed()
{
    return false;
}

QStringList playerNames()
{
    return {};
}
