// TvViewerControl: finds the TV viewer's main window (class "K!TV XP") and sends it WM_COMMAND
// accelerator commands, whether or not the last search found it.
#pragma once

#include "WindowSystem.h"

#include <cstdint>

class TvViewerControl
{
public:
    explicit TvViewerControl(WindowSystem &windowSystem = defaultWindowSystem());

    void findWindow();
    bool isFound() const { return window != 0; }

    void channelUp();
    void channelDown();
    void volumeUp();
    void volumeDown();
    void mute();
    void full();

    WindowHandle window = 0;

private:
    void command(std::uintptr_t number);

    WindowSystem *m_windowSystem;
};
