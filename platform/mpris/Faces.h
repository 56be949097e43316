// Faces: the program windows the MPRIS bridge presents, one row each: the window classes (and
// title) it is found by, the PELOX.INI key naming its player, and what each of its WM_COMMAND
// numbers does to the player. Winamp's face takes the playing player, else the first, when the
// key is empty (a player that has never answered a read only when no other has); the Media Player's
// and the TV viewer's exist only where their key names one, so nobody's music player is driven by
// surprise. Only Winamp's face has a text and queries.
#pragma once

#include <cstddef>
#include <cstdint>

enum class FaceAction {
    Previous,
    Play,
    PlayPause,
    Pause,
    Stop,
    Next,
    SeekForward, // 5 s
    SeekBack, // 5 s
    VolumeUp, // 1/16
    VolumeDown, // 1/16
    Mute, // Volume 0, and back to the kept volume
    Fullscreen, // toggled, where the player can
};

struct FaceCommand
{
    unsigned command; // the low 16 bits of WM_COMMAND's wParam
    FaceAction action;
};

struct Face
{
    const char *classes[2]; // window classes it answers to; nullptr where fewer
    const char *title; // also found by this title alone; nullptr: only by class
    const char *settingKey; // PELOX.INI key naming its player by bus-name suffix
    bool choosesWithoutSetting; // an empty key takes the playing player, else the first
    bool hasTextAndQueries; // Winamp's window text and WM_USER queries
    const FaceCommand *commands;
    std::size_t commandCount;
};

// Faces are numbered from 0 in this order: Winamp, Media Player, TV viewer.
const Face &face(std::size_t index);
std::size_t faceCount();
// The face found by this class name; nullptr for a class no face has.
const Face *faceOfClass(const char *className, std::size_t *index);
// nullptr for a command number the face does not know (it then does nothing).
const FaceCommand *findFaceCommand(const Face &face, std::uintptr_t wParam);
