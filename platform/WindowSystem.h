// WindowSystem: the three window-manager calls the program controllers need, and nothing more:
// find a top-level window by class name and/or title, read its text, and send it a message and
// get the answer. Win32 implements it with user32; Linux has no program windows to drive (its
// players are the MPRIS ones) and uses the empty one of platform/null; tests use
// FakeWindowSystem. Controllers take the one they use, and default to the process-wide instance
// below.
#pragma once

#include <cstdint>
#include <string>

// A top-level window; 0 is no window.
using WindowHandle = std::uintptr_t;

constexpr unsigned WM_COMMAND_MESSAGE = 0x111;
constexpr unsigned WM_USER_MESSAGE = 0x400;
// Wait per message: ample for a live program; a hung one stalls a button press (2 msgs) <= 200 ms.
constexpr unsigned MessageTimeLimitMs = 100;

class WindowSystem
{
public:
    // Longest window text that is read, as GetWindowTextA with a buffer of 1,024 bytes gives.
    static constexpr std::size_t MaxWindowText = 1023;

    virtual ~WindowSystem() = default;

    // Either name may be nullptr, as FindWindowA takes them. Returns 0 when nothing matches.
    virtual WindowHandle findWindow(const char *className, const char *title) = 0;
    // The window's text as Latin-1 bytes, at most MaxWindowText of them; empty when the window is
    // missing or its text cannot be read.
    virtual std::string windowText(WindowHandle window) = 0;
    // Sends a message and waits for the answer within the backend's time limit; a missing or hung
    // window, a failed or timed-out send answers 0. Safe to call from several threads at once.
    virtual std::intptr_t sendMessage(
        WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
        = 0;
    // Why the last search found nothing, in a few words for a diagnostic line ("no session
    // bus"); empty where the backend cannot tell.
    virtual std::string absenceReason() { return {}; }
};

// The platform's own window system (user32 on Windows, the MPRIS bridge on Linux), chosen by CMake.
WindowSystem &platformWindowSystem();

// The instance controllers use when none is given: the one installed with
// setDefaultWindowSystem, else platformWindowSystem(). Install before creating controllers;
// nullptr restores the platform's. The caller keeps ownership.
WindowSystem &defaultWindowSystem();
void setDefaultWindowSystem(WindowSystem *windowSystem);
// The one installed with setDefaultWindowSystem, nullptr when none is.
WindowSystem *installedWindowSystem();
