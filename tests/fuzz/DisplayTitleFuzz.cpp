// Fuzzing harness: the display title made from Winamp's window text (WinampControl::displayTitle).
// The input is the window text as the window system hands it over, any bytes and any length.
// Besides the sanitizers: the title is Latin-1, at most what GetWindowTextA's buffer holds, has
// no NUL and none of the accented letters the replacement table turns into plain ones, and the
// same text gives the same title again, after another text and from a fresh controller.
#include "FuzzCheck.h"
#include "WinampControl.h"
#include "WindowSystem.h"

#include <string>
#include <string_view>

namespace {
// One window, of any class and title, whose text is the input.
class OneWindow : public WindowSystem
{
public:
    std::string text;

    WindowHandle findWindow(const char *, const char *) override { return 1; }
    std::string windowText(WindowHandle window) override
    {
        return window == 1 ? text : std::string();
    }
    std::intptr_t sendMessage(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override
    {
        return 0;
    }
};

constexpr std::u16string_view Replaced
    = u"\u00E9\u00E8\u00EB\u00EA\u00C8\u00C9\u00CA\u00CB\u00C0\u00C1\u00C2"
      u"\u00C3\u00C4\u00C5\u00E0\u00E4\u00E2\u00F9\u00FB\u00FC\u00EF\u00EE"
      u"\u00EC\u00DB\u00DC\u00F6\u00E7\u00C7\u00F1";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    OneWindow windows;
    windows.text.assign(reinterpret_cast<const char *>(data), size);
    WinampControl winamp(windows);
    fuzzCheck(winamp.isFound(), "the window is found");

    QString title;
    winamp.displayTitle(title);
    fuzzCheck(title.size() <= qsizetype(WindowSystem::MaxWindowText), "the title fits the buffer");
    for (const QChar c : title) {
        fuzzCheck(c.unicode() <= 0xFF, "the title is Latin-1");
        fuzzCheck(c.unicode() != 0, "the title has no NUL");
        for (const char16_t r : Replaced)
            fuzzCheck(c.unicode() != r, "no replaced letter is left");
    }
    // The controller keeps the title of the last text: after another text, the first one must
    // give its own title again, as a fresh controller makes it.
    const std::string text = windows.text;
    windows.text = text.substr(0, text.size() / 2) + "x";
    QString other;
    winamp.displayTitle(other);
    windows.text = text;
    QString again = QStringLiteral("left over");
    winamp.displayTitle(again);
    fuzzCheck(again == title, "the same text gives the same title after another");
    WinampControl fresh(windows);
    QString fromFresh;
    fresh.displayTitle(fromFresh);
    fuzzCheck(fromFresh == title, "a fresh controller makes the same title");
    return 0;
}
