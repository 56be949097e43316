// MediaPlayerControl: finds Windows Media Player's main window (class "WMPlayerApp") and sends it
// WM_COMMAND accelerator commands, only while the last search found it. The older Media Player's
// window ("Media Player 2", whatever its title) takes one command, Update Info, looked for at
// each use.
#pragma once

#include "WindowSystem.h"

#include <cstdint>

class MediaPlayerControl
{
public:
    explicit MediaPlayerControl(WindowSystem &windowSystem = defaultWindowSystem());

    void findWindow();
    bool isFound() const { return window != 0; }

    void play();
    void stop();
    void previous();
    void next();
    void volumeUp();
    void volumeDown();
    void mute();
    void pause();
    void updateInfo();

    WindowHandle window = 0;
    std::int32_t state = -1; // 1 when the last search found the window, -1 when not

private:
    void command(std::uintptr_t number);

    WindowSystem *m_windowSystem;
};
