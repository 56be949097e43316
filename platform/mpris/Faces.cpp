// The three faces and their command tables.
#include "Faces.h"

#include <cstring>

namespace {
// Winamp's play (40045) starts or resumes; its pause button (40046) toggles between paused and
// playing, which is MPRIS PlayPause (MPRIS Pause would leave a paused player paused for good).
// 40023 and 40165 have no MPRIS counterpart and are not listed: they do nothing.
const FaceCommand WinampCommands[] = {
    { 40044, FaceAction::Previous },
    { 40045, FaceAction::Play },
    { 40046, FaceAction::PlayPause },
    { 40047, FaceAction::Stop },
    { 40048, FaceAction::Next },
    { 40060, FaceAction::SeekForward },
    { 40061, FaceAction::SeekBack },
};

// Windows Media Player's accelerator commands. The "Media Player 2" window's Update Info command
// (0x0C84) has no MPRIS counterpart and is not listed.
const FaceCommand MediaPlayerCommands[] = {
    { 0x8028, FaceAction::Play },
    { 0x800E, FaceAction::Pause },
    { 0x8029, FaceAction::Stop },
    { 0x802A, FaceAction::Previous },
    { 0x802B, FaceAction::Next },
    { 0x802F, FaceAction::VolumeUp },
    { 0x8030, FaceAction::VolumeDown },
    { 0x8031, FaceAction::Mute },
};

// The TV viewer's: a channel is a track of the player's list.
const FaceCommand TvCommands[] = {
    { 0x010A, FaceAction::Next },
    { 0x010B, FaceAction::Previous },
    { 0x0176, FaceAction::VolumeUp },
    { 0x0177, FaceAction::VolumeDown },
    { 0x0192, FaceAction::Mute },
    { 0x0140, FaceAction::Fullscreen },
};

template<std::size_t N> constexpr std::size_t countOf(const FaceCommand (&)[N])
{
    return N;
}

const Face Faces[] = {
    { { "Winamp v2.x", nullptr }, "Winamp", "Linux/Player", true, true, WinampCommands,
        countOf(WinampCommands) },
    { { "WMPlayerApp", "Media Player 2" }, nullptr, "Linux/MediaPlayer", false, false,
        MediaPlayerCommands, countOf(MediaPlayerCommands) },
    { { "K!TV XP", nullptr }, nullptr, "Linux/Tv", false, false, TvCommands, countOf(TvCommands) },
};
} // namespace

const Face &face(std::size_t index)
{
    return Faces[index];
}

std::size_t faceCount()
{
    return sizeof Faces / sizeof Faces[0];
}

const Face *faceOfClass(const char *className, std::size_t *index)
{
    for (std::size_t i = 0; i < faceCount(); ++i) {
        for (const char *name : Faces[i].classes) {
            if (name && std::strcmp(name, className) == 0) {
                *index = i;
                return &Faces[i];
            }
        }
    }
    return nullptr;
}

const FaceCommand *findFaceCommand(const Face &face, std::uintptr_t wParam)
{
    const unsigned command = unsigned(wParam & 0xFFFF);
    for (std::size_t i = 0; i < face.commandCount; ++i) {
        if (face.commands[i].command == command)
            return &face.commands[i];
    }
    return nullptr;
}
