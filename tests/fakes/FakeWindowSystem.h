// FakeWindowSystem: an in-memory WindowSystem for tests. It holds top-level windows (class name,
// title, text, scripted answers), finds them as FindWindowA does, and records every message sent,
// in order, so a test can check exactly what a controller said to which window. Every member
// function is safe to call from any thread at any time: a test may close and reopen a window
// from its own thread while a worker thread is sending to it.
//
// Quick use:
//
//     FakeWindowSystem ws;
//     WindowHandle winamp = ws.addWindow("Winamp v2.x", "1. Artist - Title - Winamp");
//     ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 104, 1);   // status query answers 1 (playing)
//     WinampControl control(ws);                           // or: ScopedDefaultWindowSystem
//     control.playPause();
//     EXPECT_EQ(ws.messages(), (std::vector<FakeWindowSystem::Message>{
//         {winamp, WM_USER_MESSAGE, 0, 104}, {winamp, WM_COMMAND_MESSAGE, 40046, 0}}));
//
// Search (findWindow): windows are searched in creation order and the first live window that
// matches is returned, where the real system would go by Z-order. A null className or title
// matches every window; a given one must equal the window's class name or title with ASCII
// letters compared without regard to case, as FindWindowA compares them. Note that FindWindowA
// compares the title with the window's text; here the title is a field of its own so a test can
// script them apart (setText), but addWindow and setTitle keep the two the same.
//
// Text (windowText): the window's text, cut at WindowSystem::MaxWindowText (1,023) bytes, as
// GetWindowTextA with a buffer of 1,024 bytes gives; empty for window 0, a removed window, or a
// window made unreadable with setTextReadable(w, false).
//
// Answers (sendMessage): every call is recorded first, whatever the window. Window 0 and removed
// windows answer 0. A live window answers, in this order of precedence: its responder if one is
// set (called without the fake's lock held, so it may block, sleep or call back into the fake),
// else the answer scripted for exactly (message, wParam, lParam), else the window's default
// answer (0 unless set with setDefaultAnswer).
//
// Handles are never reused: a window removed and added again gets a new handle, as a program
// that is closed and started again gets a new window.
#pragma once

#include "WindowSystem.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

class FakeWindowSystem : public WindowSystem
{
public:
    // One recorded sendMessage call.
    struct Message
    {
        WindowHandle window = 0;
        unsigned message = 0;
        std::uintptr_t wParam = 0;
        std::intptr_t lParam = 0;

        bool operator==(const Message &other) const
        {
            return std::tie(window, message, wParam, lParam)
                == std::tie(other.window, other.message, other.wParam, other.lParam);
        }
        bool operator!=(const Message &other) const { return !(*this == other); }
    };

    // One recorded findWindow call; a null argument is recorded as absent (has... false).
    struct Search
    {
        bool hasClassName = false;
        std::string className;
        bool hasTitle = false;
        std::string title;
        WindowHandle result = 0;
    };

    // Computes the answer of a live window to one message; see setResponder.
    using Responder = std::function<std::intptr_t(const Message &)>;

    FakeWindowSystem() = default;
    FakeWindowSystem(const FakeWindowSystem &) = delete;
    FakeWindowSystem &operator=(const FakeWindowSystem &) = delete;

    // --- Windows -------------------------------------------------------------------------------

    // Opens a top-level window whose text is its title; returns its handle (never 0).
    WindowHandle addWindow(const std::string &className, const std::string &title);
    // Opens a window whose text differs from the title that findWindow matches.
    WindowHandle addWindow(
        const std::string &className, const std::string &title, const std::string &text);
    // Closes a window: searches no longer find it, its text reads empty, messages to it are
    // recorded and answer 0. Unknown or already removed handles are ignored.
    void removeWindow(WindowHandle window);
    // Closes every window (the recorded messages and searches stay).
    void removeAllWindows();
    // True while the window exists.
    bool exists(WindowHandle window) const;

    // Changes the title and the text together, as SetWindowText would.
    void setTitle(WindowHandle window, const std::string &title);
    // Changes only the text that windowText reads (Latin-1 bytes; may be longer than 1,023).
    void setText(WindowHandle window, const std::string &text);
    // An unreadable window keeps being found, but its text reads empty.
    void setTextReadable(WindowHandle window, bool readable);

    // --- Answers -------------------------------------------------------------------------------

    // The answer to exactly (message, wParam, lParam); replaces an earlier one for that triple.
    void setAnswer(WindowHandle window, unsigned message, std::uintptr_t wParam,
        std::intptr_t lParam, std::intptr_t answer);
    // The answer to every message with no scripted answer (starts at 0).
    void setDefaultAnswer(WindowHandle window, std::intptr_t answer);
    // Lets a function answer every message to the window (for answers that change with time or
    // count, or a window that hangs for a while). An empty function removes it.
    void setResponder(WindowHandle window, Responder responder);

    // --- Record --------------------------------------------------------------------------------

    // Every message sent so far, in order.
    std::vector<Message> messages() const;
    // The messages sent to one window (0 included), in order.
    std::vector<Message> messagesTo(WindowHandle window) const;
    // Returns the messages sent so far and clears the record.
    std::vector<Message> takeMessages();
    std::size_t messageCount() const;
    void clearMessages();
    // Waits until at least count messages are recorded, or the timeout passes; returns whether
    // they arrived. For tests of a worker thread: use a generous timeout, it is only a deadline.
    bool waitForMessageCount(std::size_t count, std::chrono::milliseconds timeout) const;

    // Every findWindow call so far, in order, and its result.
    std::vector<Search> searches() const;
    void clearSearches();

    // --- WindowSystem --------------------------------------------------------------------------

    WindowHandle findWindow(const char *className, const char *title) override;
    std::string windowText(WindowHandle window) override;
    std::intptr_t sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
        std::intptr_t lParam) override;

private:
    struct Window
    {
        WindowHandle handle = 0;
        std::string className;
        std::string title;
        std::string text;
        bool readable = true;
        bool open = true;
        std::intptr_t defaultAnswer = 0;
        std::map<std::tuple<unsigned, std::uintptr_t, std::intptr_t>, std::intptr_t> answers;
        Responder responder;
    };

    Window *find(WindowHandle window);
    const Window *find(WindowHandle window) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_messageArrived;
    std::vector<Window> m_windows; // creation order, removed ones kept with open == false
    std::vector<Message> m_messages;
    std::vector<Search> m_searches;
    WindowHandle m_nextHandle = 0x10010;
};

// Installs a window system as the process default (setDefaultWindowSystem) for its own lifetime
// and puts the previous default back when it goes. Create it before the controllers that should
// use it; keep the window system alive longer than this guard.
class ScopedDefaultWindowSystem
{
public:
    explicit ScopedDefaultWindowSystem(WindowSystem &windowSystem);
    ~ScopedDefaultWindowSystem();
    ScopedDefaultWindowSystem(const ScopedDefaultWindowSystem &) = delete;
    ScopedDefaultWindowSystem &operator=(const ScopedDefaultWindowSystem &) = delete;

private:
    WindowSystem *m_previous; // nullptr when the platform's was in use
};

// Lets GoogleTest print recorded messages readably in failure output.
std::ostream &operator<<(std::ostream &out, const FakeWindowSystem::Message &message);
