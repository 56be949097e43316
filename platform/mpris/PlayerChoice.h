// PlayerChoice: which of the mirror's players a role follows. A name given (PELOX.INI's bus-name
// suffix, "vlc" for org.mpris.MediaPlayer2.vlc or org.mpris.MediaPlayer2.vlc.instance42) picks
// that player or none. Without one: the most recently active player, the last that started
// playing or was sent a command (the rule playerctl's daemon follows); before any activity the
// playing one, else the first by bus name. A player that has never answered a read (it may hold
// its name and hang) is taken only when no other has answered. Pure: tested without a bus.
#pragma once

#include "MprisMirror.h"

#include <QString>

#include <vector>

// 0 when nothing fits (no player, or none of the name wanted).
PlayerHandle choosePlayer(const std::vector<MprisMirror::Summary> &players, const QString &wanted);
