// Tests of FakeWindowSystem itself: the search rules other tests rely on, the text cut, the
// answer precedence, the record, use from two threads, and the scoped default.
#include "FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Message = FakeWindowSystem::Message;

namespace {

// One row of the search table below; each row runs as a test of its own against a freshly built
// set of windows.
struct SearchCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char *name;
    const char *className; // nullptr: no class given
    const char *title; // nullptr: no title given
    int expected; // index into the fixture's windows, -1 for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchCase; without it a failing row would be printed as raw bytes.
void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

class FakeSearch : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(FakeSearch, MatchesAsFindWindowA)
{
    FakeWindowSystem ws;
    // A braced list is evaluated left to right, so array index and creation order agree, which the
    // expected indexes depend on. Append new windows at the end, or the rows must be renumbered.
    const WindowHandle windows[] = {
        ws.addWindow("Winamp v2.x", "1. Song - Winamp"),
        ws.addWindow("Other", "Winamp"),
        ws.addWindow("Winamp v2.x", "Second"),
        ws.addWindow("Closed", "Closed"),
        ws.addWindow("Empty", ""),
    };
    ws.removeWindow(windows[3]);
    const SearchCase &c = GetParam();
    // Handle 0 stands for nothing found; addWindow never returns it, so a miss can't be mistaken
    // for a window.
    const WindowHandle expected = c.expected < 0 ? 0 : windows[c.expected];
    EXPECT_EQ(ws.findWindow(c.className, c.title), expected);

    const auto searches = ws.searches();
    // Stops the test here if the record is empty, since searches[0] is read next.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].hasClassName, c.className != nullptr);
    EXPECT_EQ(searches[0].hasTitle, c.title != nullptr);
    EXPECT_EQ(searches[0].result, expected);
}

// The first window's title only contains "Winamp", so a search for that title must pass over it
// and give index 1. An empty title is a real criterion, unlike a null one: "" gives index 4, while
// null for both gives index 0.
INSTANTIATE_TEST_SUITE_P(Cases, FakeSearch,
    ::testing::Values(SearchCase { "ClassOnlyFirstInCreationOrder", "Winamp v2.x", nullptr, 0 },
        SearchCase { "ClassIgnoresCase", "WINAMP V2.X", nullptr, 0 },
        SearchCase { "TitleOnly", nullptr, "Winamp", 1 },
        SearchCase { "TitleIgnoresCase", nullptr, "wInAmP", 1 },
        SearchCase { "ClassAndTitle", "Winamp v2.x", "Second", 2 },
        SearchCase { "ClassAndWrongTitle", "Winamp v2.x", "Winamp", -1 },
        SearchCase { "TitleIsNotAClass", "Winamp", nullptr, -1 },
        SearchCase { "ClassIsNotATitle", nullptr, "Other", -1 },
        SearchCase { "TitleMustBeWhole", nullptr, "Winam", -1 },
        SearchCase { "RemovedIsGone", "Closed", nullptr, -1 },
        SearchCase { "EmptyTitle", nullptr, "", 4 },
        SearchCase { "NoNamesFindsFirst", nullptr, nullptr, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FakeWindowSystem, WindowTextIsCutAndEmptyWhenUnreadable)
{
    FakeWindowSystem ws;
    const std::string longText(2000, 'x');
    const WindowHandle longWindow = ws.addWindow("A", "a", longText);
    EXPECT_EQ(ws.windowText(longWindow), std::string(1023, 'x'));

    // The blank after \xE9 also ends the hex escape; a hex digit there would be read as part of
    // it.
    const std::string latin1 = "Caf\xE9 \xFF";
    const WindowHandle w = ws.addWindow("B", latin1);
    EXPECT_EQ(ws.windowText(w), latin1);
    ws.setText(w, "other text");
    EXPECT_EQ(ws.windowText(w), "other text");
    EXPECT_EQ(ws.findWindow(nullptr, latin1.c_str()), w) << "setText leaves the title alone";
    ws.setTitle(w, "new");
    EXPECT_EQ(ws.windowText(w), "new");
    EXPECT_EQ(ws.findWindow(nullptr, "new"), w);

    ws.setTextReadable(w, false);
    EXPECT_EQ(ws.windowText(w), "");
    EXPECT_EQ(ws.findWindow("B", nullptr), w) << "an unreadable window is still found";

    ws.removeWindow(longWindow);
    EXPECT_EQ(ws.windowText(longWindow), "");
    EXPECT_EQ(ws.windowText(0), "");
}

TEST(FakeWindowSystem, AnswersAndRecord)
{
    FakeWindowSystem ws;
    const WindowHandle w = ws.addWindow("W", "w");
    // The two scripted answers differ only in wParam, so a lookup that ignored it would fail one
    // of the next two checks.
    ws.setAnswer(w, WM_USER_MESSAGE, 0, 104, 3);
    ws.setAnswer(w, WM_USER_MESSAGE, 1, 104, -7);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 104), 3);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 1, 104), -7);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 105), 0) << "default answer starts at 0";
    ws.setDefaultAnswer(w, 42);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 105), 42);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 104), 3) << "scripted beats default";

    // The responder holds a reference to this counter, and its first call gives 1 * 100 + 104 =
    // 204.
    int calls = 0;
    ws.setResponder(
        w, [&](const Message &m) { return static_cast<std::intptr_t>(++calls * 100 + m.lParam); });
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 104), 204) << "responder beats scripted";
    // Only the responder goes; the scripted answer 3 is still there and applies again.
    ws.setResponder(w, nullptr);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 104), 3);

    ws.removeWindow(w);
    EXPECT_EQ(ws.sendMessage(w, WM_USER_MESSAGE, 0, 104), 0) << "removed window answers 0";
    EXPECT_EQ(ws.sendMessage(0, WM_COMMAND_MESSAGE, 65802, 0), 0) << "window 0 answers 0";

    // One entry for each of the nine sends above, including those answered by the responder, by
    // the removed window and by window 0.
    const std::vector<Message> expected = {
        { w, WM_USER_MESSAGE, 0, 104 },
        { w, WM_USER_MESSAGE, 1, 104 },
        { w, WM_USER_MESSAGE, 0, 105 },
        { w, WM_USER_MESSAGE, 0, 105 },
        { w, WM_USER_MESSAGE, 0, 104 },
        { w, WM_USER_MESSAGE, 0, 104 },
        { w, WM_USER_MESSAGE, 0, 104 },
        { w, WM_USER_MESSAGE, 0, 104 },
        { 0, WM_COMMAND_MESSAGE, 65802, 0 },
    };
    EXPECT_EQ(ws.messages(), expected);
    EXPECT_EQ(ws.messagesTo(0), (std::vector<Message> { { 0, WM_COMMAND_MESSAGE, 65802, 0 } }));
    // Empties the record, so it has to follow the checks that read it through messages and
    // messagesTo.
    EXPECT_EQ(ws.takeMessages(), expected);
    EXPECT_EQ(ws.messageCount(), 0u);

    const WindowHandle again = ws.addWindow("W", "w");
    EXPECT_NE(again, w) << "handles are never reused";
    EXPECT_NE(again, 0u);
}

// A sender thread works while the test's thread closes and reopens the window; run under the
// thread sanitizer (PELOX_SANITIZE=thread) this also checks the locking.
TEST(FakeWindowSystem, UsableFromTwoThreads)
{
    FakeWindowSystem ws;
    ws.addWindow("Winamp v2.x", "Winamp");
    constexpr std::size_t rounds = 2000;
    std::atomic<bool> strayAnswer { false };
    std::thread sender([&] {
        for (std::size_t i = 0; i < rounds; ++i) {
            // Gives 0 when the search falls between removal and reopening; the send is still
            // recorded, so each round adds exactly one message.
            const WindowHandle w = ws.findWindow("Winamp v2.x", nullptr);
            const std::intptr_t answer = ws.sendMessage(w, WM_USER_MESSAGE, 0, 104);
            const std::string text = ws.windowText(w);
            // 0 means no window, or one not scripted yet; 1 is the scripted answer. The text may
            // be empty, or either title, depending on how far the other thread has got.
            if ((answer != 0 && answer != 1)
                || (!text.empty() && text != "Winamp" && text != "1. Song - Winamp"))
                strayAnswer = true;
        }
    });
    for (int i = 0; i < 200; ++i) {
        ws.removeAllWindows();
        const WindowHandle w = ws.addWindow("Winamp v2.x", "Winamp");
        ws.setAnswer(w, WM_USER_MESSAGE, 0, 104, 1);
        ws.setTitle(w, "1. Song - Winamp");
    }
    // Must not become an ASSERT: returning early would destroy a thread not yet joined, which ends
    // the whole program.
    EXPECT_TRUE(ws.waitForMessageCount(rounds, std::chrono::seconds(20)));
    // The last message is recorded before the last round checks its answer and text, so
    // strayAnswer is final only after the join.
    sender.join();
    EXPECT_EQ(ws.messageCount(), rounds);
    EXPECT_FALSE(strayAnswer.load());
}

TEST(FakeWindowSystem, ScopedDefaultInstallsAndRestores)
{
    WindowSystem *platform = &platformWindowSystem();
    // The rest makes sense only if no fake is installed at the start, so the test stops here
    // otherwise.
    ASSERT_EQ(&defaultWindowSystem(), platform);
    // Both fakes are declared outside the guards' scopes and so outlive them.
    FakeWindowSystem outer;
    FakeWindowSystem inner;
    {
        ScopedDefaultWindowSystem installOuter(outer);
        EXPECT_EQ(&defaultWindowSystem(), &outer);
        {
            ScopedDefaultWindowSystem installInner(inner);
            EXPECT_EQ(&defaultWindowSystem(), &inner);
        }
        // The inner guard puts back what it found, the outer fake, and not the platform's system;
        // nesting works because guards end in reverse order.
        EXPECT_EQ(&defaultWindowSystem(), &outer);
    }
    EXPECT_EQ(&defaultWindowSystem(), platform);
}

} // namespace
