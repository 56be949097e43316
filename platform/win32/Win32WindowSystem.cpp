// The window system of Windows itself: finds top-level windows with FindWindowA, reads their
// text with GetWindowTextA into a 1,024-byte buffer, and sends messages with SendMessageTimeoutA
// so that a hung program costs the caller at most MessageTimeLimitMs, never the whole loop.
#include "WindowSystem.h"

#include <windows.h>

namespace {

HWND toHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

class Win32WindowSystem final : public WindowSystem
{
public:
    WindowHandle findWindow(const char *className, const char *title) override
    {
        return reinterpret_cast<WindowHandle>(FindWindowA(className, title));
    }

    std::string windowText(WindowHandle window) override
    {
        if (window == 0)
            return {}; // Wine would read something for the null handle; Windows refuses it
        char text[MaxWindowText + 1];
        int length = GetWindowTextA(toHwnd(window), text, sizeof text);
        if (length <= 0)
            return {};
        return std::string(text, static_cast<std::size_t>(length));
    }

    std::intptr_t sendMessage(
        WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        if (window == 0)
            return 0;
        DWORD_PTR answer = 0;
        // A program that stopped pumping messages (SMTO_ABORTIFHUNG) or does not answer within the
        // limit answers 0, as does a missing window.
        if (!SendMessageTimeoutA(toHwnd(window), message, wParam, lParam, SMTO_ABORTIFHUNG,
                MessageTimeLimitMs, &answer))
            return 0;
        return static_cast<std::intptr_t>(answer);
    }
};

} // namespace

WindowSystem &platformWindowSystem()
{
    static Win32WindowSystem instance;
    return instance;
}
