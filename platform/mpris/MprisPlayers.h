// MprisPlayers: the player interface (Player.h) on Linux, straight from the MPRIS bridge's mirror:
// no window text and no message numbers between. The music player is the one PELOX.INI's
// [Linux] Player= names, else the most recently active (PlayerChoice.h); the Media Player's and
// the TV viewer's roles exist only where MediaPlayer= and Tv= name a player. Each action is one
// MPRIS call (or property write) within the bridge's time limit; a snapshot reads the mirror only,
// and keeps the track's identity whole (the player's connection, mpris:trackid, xesam:url, title
// and artist). The volume follows the player's Volume where it publishes one; where it does not,
// the set keeps its own (127 at start), as a window controller does. Muting keeps the volume and
// sets 0; the next mute gives it back. A search also starts reading the stream figures of a track
// whose player publishes none, so that they are there by the time a snapshot asks. One set per
// thread.
#pragma once

#include "MprisBridge.h"
#include "Player.h"

#include <memory>

std::unique_ptr<PlayerSet> makeMprisPlayers(MprisBridge &bridge);
