// MediaPlayerControl: Windows Media Player's accelerator commands. Each number carries the
// accelerator notification code 1 in its high 16 bits and the player's command in the low ones.
#include "MediaPlayerControl.h"

namespace {
constexpr std::uintptr_t CommandPlay = 0x18028;
constexpr std::uintptr_t CommandStop = 0x18029;
constexpr std::uintptr_t CommandPrevious = 0x1802A;
constexpr std::uintptr_t CommandNext = 0x1802B;
constexpr std::uintptr_t CommandVolumeUp = 0x1802F;
constexpr std::uintptr_t CommandVolumeDown = 0x18030;
constexpr std::uintptr_t CommandMute = 0x18031;
constexpr std::uintptr_t CommandPause = 0x1800E;
constexpr const char *MediaPlayer2Class = "Media Player 2";
constexpr std::uintptr_t MediaPlayer2UpdateInfo = 0x10C84;
} // namespace

MediaPlayerControl::MediaPlayerControl(WindowSystem &windowSystem)
    : m_windowSystem(&windowSystem)
{
    findWindow();
}

void MediaPlayerControl::findWindow()
{
    window = m_windowSystem->findWindow("WMPlayerApp", nullptr);
    state = window != 0 ? 1 : -1;
}

void MediaPlayerControl::command(std::uintptr_t number)
{
    // Only while the last search found the player.
    if (state == 1)
        m_windowSystem->sendMessage(window, WM_COMMAND_MESSAGE, number, 0);
}

void MediaPlayerControl::play()
{
    command(CommandPlay);
}

void MediaPlayerControl::stop()
{
    command(CommandStop);
}

void MediaPlayerControl::previous()
{
    command(CommandPrevious);
}

void MediaPlayerControl::next()
{
    command(CommandNext);
}

void MediaPlayerControl::volumeUp()
{
    command(CommandVolumeUp);
}

void MediaPlayerControl::volumeDown()
{
    command(CommandVolumeDown);
}

void MediaPlayerControl::mute()
{
    command(CommandMute);
}

void MediaPlayerControl::pause()
{
    command(CommandPause);
}

void MediaPlayerControl::updateInfo()
{
    if (const WindowHandle player = m_windowSystem->findWindow(MediaPlayer2Class, nullptr))
        m_windowSystem->sendMessage(player, WM_COMMAND_MESSAGE, MediaPlayer2UpdateInfo, 0);
}
