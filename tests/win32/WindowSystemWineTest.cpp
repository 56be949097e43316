// The user32 window system against real windows: fakewinamp opens player windows in the same Wine
// desktop, and these tests search for them, read their texts, query them and let one hang. The
// tests share one desktop, so ctest runs them one at a time (see CMakeLists.txt).
#include "FakeWinampProcess.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

std::string classOf(WindowHandle window)
{
    char name[256];
    int length = GetClassNameA(reinterpret_cast<HWND>(window), name, sizeof name);
    return length > 0 ? std::string(name, length) : std::string();
}

std::string textOf(WindowHandle window)
{
    char text[256];
    int length = GetWindowTextA(reinterpret_cast<HWND>(window), text, sizeof text);
    return length > 0 ? std::string(text, length) : std::string();
}

struct Search
{
    const char *className;
    const char *title;
    const char *foundClass; // nullptr: nothing is found
    const char *foundText;
};

struct Scene
{
    std::vector<FakeWinampProcess::Window> windows;
    std::vector<Search> searches;
};

// The player windows the controllers look for, and look-alikes they must not take. The first
// scene has every Winamp window at once; the second has only a window titled "Winamp" and windows
// that carry a player's class name as their title.
const Scene scenes[] = {
    { { { "Winamp v2.x", "2. Second - Winamp" }, { "Winamp v1.x", "1. First - Winamp" },
          { "Pelox other", "Winamp" } },
        { { "Winamp v1.x", nullptr, "Winamp v1.x", "1. First - Winamp" },
            { "Winamp v2.x", nullptr, "Winamp v2.x", "2. Second - Winamp" },
            { nullptr, "Winamp", "Pelox other", "Winamp" },
            { "Winamp v2.x", "2. Second - Winamp", "Winamp v2.x", "2. Second - Winamp" },
            { "Winamp v2.x", "Winamp", nullptr, nullptr } } },
    { { { "Pelox other", "Winamp" }, { "Pelox other", "K!TV XP" }, { "Pelox other", "WMPlayerApp" },
          { "K!TV XP", "Television" }, { "Media Player 2", "Media Player" } },
        { { "Winamp v1.x", nullptr, nullptr, nullptr },
            { "Winamp v2.x", nullptr, nullptr, nullptr },
            { nullptr, "Winamp", "Pelox other", "Winamp" },
            { "WMPlayerApp", nullptr, nullptr, nullptr },
            { "K!TV XP", nullptr, "K!TV XP", "Television" },
            { nullptr, "K!TV XP", "Pelox other", "K!TV XP" },
            { "Media Player 2", nullptr, "Media Player 2", "Media Player" },
            // FindWindowA compares class names and titles without regard to case.
            { nullptr, "winamp", "Pelox other", "Winamp" },
            { "k!tv xp", nullptr, "K!TV XP", "Television" } } },
};

TEST(Win32WindowSystem, FindsWindowsByClassAndTitleAsFindWindowDoes)
{
    WindowSystem &ws = platformWindowSystem();
    for (const Scene &scene : scenes) {
        ScratchFolder folder;
        FakeWinampProcess fake(folder);
        for (const auto &window : scene.windows)
            fake.addWindow(window.className, window.text);
        ASSERT_TRUE(fake.start());
        for (const Search &search : scene.searches) {
            SCOPED_TRACE(std::string(search.className ? search.className : "(no class)") + " / "
                + (search.title ? search.title : "(no title)"));
            WindowHandle found = ws.findWindow(search.className, search.title);
            if (!search.foundClass) {
                EXPECT_EQ(found, 0u);
                continue;
            }
            ASSERT_NE(found, 0u);
            EXPECT_EQ(classOf(found), search.foundClass);
            EXPECT_EQ(textOf(found), search.foundText);
        }
        fake.stop();
        EXPECT_EQ(ws.findWindow(nullptr, "Winamp"), 0u) << "the windows go with their program";
    }
}

TEST(Win32WindowSystem, ReadsWindowTextAsLatin1CutAt1023Bytes)
{
    const std::string latin1 = "1. Caf\xE9 - No\xEBl \xC0\xC9\xCE\xD5\xDC \xE0\xE9\xEE\xF5\xFC"
                               " - Winamp [Paused]";
    std::string longText;
    for (int i = 0; i < 2000; ++i)
        longText += static_cast<char>('A' + i % 26);

    ScratchFolder folder;
    FakeWinampProcess fake(folder);
    fake.addWindow("Winamp v2.x", latin1);
    fake.addWindow("Winamp v1.x", longText);
    fake.addWindow("WMPlayerApp", "");
    ASSERT_TRUE(fake.start());

    WindowSystem &ws = platformWindowSystem();
    EXPECT_EQ(ws.windowText(ws.findWindow("Winamp v2.x", nullptr)), latin1);
    EXPECT_EQ(ws.windowText(ws.findWindow("Winamp v1.x", nullptr)),
        longText.substr(0, WindowSystem::MaxWindowText));
    EXPECT_EQ(ws.windowText(ws.findWindow("WMPlayerApp", nullptr)), "");
    EXPECT_EQ(ws.windowText(0), "");

    WindowHandle closing = ws.findWindow("Winamp v2.x", nullptr);
    fake.stop();
    EXPECT_EQ(ws.windowText(closing), "") << "a closed window has no text";
}

TEST(Win32WindowSystem, DeliversMessagesAndReturnsTheAnswers)
{
    ScratchFolder folder;
    FakeWinampProcess fake(folder);
    fake.addWindow("Winamp v2.x", "1. Artist - Title - Winamp");
    fake.addAnswer(0, 104, 3);
    fake.addAnswer(0, 105, 10079999);
    fake.addAnswer(1, 105, -1);
    fake.addAnswer(2, 126, 2);
    ASSERT_TRUE(fake.start());

    WindowSystem &ws = platformWindowSystem();
    WindowHandle winamp = ws.findWindow("Winamp v2.x", nullptr);
    ASSERT_NE(winamp, 0u);

    struct Sent
    {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        std::intptr_t answer;
    };
    const Sent sent[] = {
        { WM_USER_MESSAGE, 0, 104, 3 },
        { WM_USER_MESSAGE, 0, 105, 10079999 },
        { WM_USER_MESSAGE, 1, 105, -1 },
        { WM_USER_MESSAGE, 2, 126, 2 },
        { WM_USER_MESSAGE, 0, 125, 0 }, // not scripted
        { WM_USER_MESSAGE, 200, 122, 0 },
        { WM_COMMAND_MESSAGE, 40046, 0, 0 },
        { WM_COMMAND_MESSAGE, 40165, 0x10000, 0 },
        { WM_COMMAND_MESSAGE, 0x1800E, 0, 0 },
    };
    for (const Sent &s : sent)
        EXPECT_EQ(ws.sendMessage(winamp, s.message, s.wParam, s.lParam), s.answer)
            << std::hex << s.message << " " << s.wParam << " " << s.lParam;

    // Every message arrived once, in the order sent, with its parameters intact.
    std::vector<LoggedMessage> arrived;
    for (const LoggedMessage &m : fake.log())
        if (m.message == WM_USER_MESSAGE || m.message == WM_COMMAND_MESSAGE)
            arrived.push_back(m);
    ASSERT_EQ(arrived.size(), std::size(sent));
    for (std::size_t i = 0; i < arrived.size(); ++i) {
        EXPECT_EQ(arrived[i].window, winamp);
        EXPECT_EQ(arrived[i].message, sent[i].message);
        EXPECT_EQ(arrived[i].wParam, sent[i].wParam);
        EXPECT_EQ(arrived[i].lParam, sent[i].lParam);
    }

    // No window, or one that has closed: the platform refuses the message and the answer is 0.
    EXPECT_EQ(ws.sendMessage(0, WM_COMMAND_MESSAGE, 65802, 0), 0);
    fake.stop();
    EXPECT_EQ(ws.sendMessage(winamp, WM_USER_MESSAGE, 0, 104), 0);
}

TEST(Win32WindowSystem, HungProgramAnswersZeroWithinTheTimeLimit)
{
    ScratchFolder folder;
    FakeWinampProcess fake(folder);
    fake.addWindow("Winamp v2.x", "1. Artist - Title - Winamp");
    fake.addAnswer(0, 104, 1);
    fake.addHang(0, 999);
    ASSERT_TRUE(fake.start());

    WindowSystem &ws = platformWindowSystem();
    WindowHandle winamp = ws.findWindow("Winamp v2.x", nullptr);
    ASSERT_EQ(ws.sendMessage(winamp, WM_USER_MESSAGE, 0, 104), 1) << "live before it hangs";

    // The first message hangs the program inside its handler; the next finds it not answering.
    // Each must come back with 0 close to the limit, never after waiting on the program for good.
    using namespace std::chrono;
    const auto bound = milliseconds(MessageTimeLimitMs) + seconds(2);
    for (std::intptr_t lParam : { 999, 104 }) {
        auto begin = steady_clock::now();
        EXPECT_EQ(ws.sendMessage(winamp, WM_USER_MESSAGE, 0, lParam), 0);
        auto took = duration_cast<milliseconds>(steady_clock::now() - begin);
        std::printf("message to the hung program (lParam %d) came back after %lld ms\n",
            static_cast<int>(lParam), static_cast<long long>(took.count()));
        EXPECT_LT(took, bound);
    }
    std::vector<LoggedMessage> queries = fake.log(WM_USER_MESSAGE);
    ASSERT_EQ(queries.size(), 2u) << "the query after the hang is never handled";
    EXPECT_EQ(queries[1].outcome, "hang");
}

} // namespace
