// ScreenMemory: what the player screen remembers of what it has put on the LCD and handed to the
// window, so that a cycle rewrites only what changed: the track whose title and time lines are
// shown (its identity, and its number for the tests), whether the error text covers the title
// row, and the volume and the followed player's name last handed to the window. The title line is
// written again whenever the followed track's identity differs from the one shown: a new track
// whatever its number, another player, the same player started again, or a player that had no track
// and now has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ScreenMemory
{
    std::int32_t shownTrack = -1;
    std::optional<std::string> shownIdentity; // none: the title line is to be written
    bool titleCovered = false; // "Winamp Erreur  " stands over the title row
    std::int32_t handedVolume = -1; // the volume the window was last told; -1: none yet
    std::optional<std::string> handedPlayer; // the player's name the window was last told

    void forgetTrack()
    {
        shownTrack = -1;
        shownIdentity.reset();
    }
    bool isShown(const std::string &identity) const { return shownIdentity == identity; }
};
