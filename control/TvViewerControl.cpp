// TvViewerControl: the TV viewer's accelerator commands. Each number carries the accelerator
// notification code 1 in its high 16 bits and the viewer's command in the low ones.
#include "TvViewerControl.h"

namespace {
constexpr std::uintptr_t CommandChannelUp = 0x1010A;
constexpr std::uintptr_t CommandChannelDown = 0x1010B;
constexpr std::uintptr_t CommandVolumeUp = 0x10176;
constexpr std::uintptr_t CommandVolumeDown = 0x10177;
constexpr std::uintptr_t CommandMute = 0x10192;
constexpr std::uintptr_t CommandFull = 0x10140;
} // namespace

TvViewerControl::TvViewerControl(WindowSystem &windowSystem)
    : m_windowSystem(&windowSystem)
{
    findWindow();
}

void TvViewerControl::findWindow()
{
    window = m_windowSystem->findWindow("K!TV XP", nullptr);
}

void TvViewerControl::command(std::uintptr_t number)
{
    // Sent whatever the last search found; to no window it simply has no effect.
    m_windowSystem->sendMessage(window, WM_COMMAND_MESSAGE, number, 0);
}

void TvViewerControl::channelUp()
{
    command(CommandChannelUp);
}

void TvViewerControl::channelDown()
{
    command(CommandChannelDown);
}

void TvViewerControl::volumeUp()
{
    command(CommandVolumeUp);
}

void TvViewerControl::volumeDown()
{
    command(CommandVolumeDown);
}

void TvViewerControl::mute()
{
    command(CommandMute);
}

void TvViewerControl::full()
{
    command(CommandFull);
}
