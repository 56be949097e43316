// fakewinamp: stands in for the player programs that Pelox commands through window messages. It
// opens top-level windows of the classes and with the texts it is given ("Winamp v2.x", a window
// titled "Winamp" of some other class, "WMPlayerApp", "K!TV XP", ...), answers WM_USER queries from
// a small table of (wParam, lParam) -> answer, logs every message its windows receive, and can be
// told to stop answering for good when one chosen query arrives, as a hung program does.
//
// Directives, given on the command line (each may start with "--") or one per line in a script:
//   window CLASS TEXT      open a shown top-level window of class CLASS with text TEXT
//   answer W L VALUE       answer WM_USER with wParam W and lParam L by VALUE (others answer 0)
//   hang W L               when WM_USER (W, L) arrives, stop handling messages until the end
//   log FILE               append one line per message received to FILE, ending with the class
//                          of the window that received it
//   exit-after MS          end the process after MS milliseconds whatever happens (default 60000)
//   script FILE            read further directives from FILE
// Numbers are decimal or 0x-hexadecimal, optionally negative. In a script a word may be quoted
// ("Winamp v1.x"), \xHH stands for one byte and \\ and \" for themselves; # starts a comment.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Query = std::pair<std::uint64_t, std::int64_t>; // (wParam, lParam) of a WM_USER message

struct Config
{
    std::vector<std::pair<std::string, std::string>> windows; // (class, text)
    std::map<Query, std::int64_t> answers;
    std::set<Query> hangs;
    std::string logPath;
    DWORD exitAfterMs = 60000;
};

Config config;
FILE *logFile = nullptr;
unsigned long long messageCount = 0;
int openWindows = 0;

bool parseNumber(const std::string &text, long long &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return *end == '\0';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits one script line into words: blanks separate, quotes group, \xHH \\ \" escape.
bool splitLine(const std::string &line, std::vector<std::string> &words)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i == line.size() || line[i] == '#')
            break;
        std::string word;
        bool quoted = line[i] == '"';
        if (quoted)
            ++i;
        while (i < line.size()) {
            char c = line[i];
            if (quoted ? c == '"' : (c == ' ' || c == '\t' || c == '\r'))
                break;
            if (c == '\\' && i + 1 < line.size()) {
                char next = line[i + 1];
                const int high = next == 'x' && i + 3 < line.size() ? hexDigit(line[i + 2]) : -1;
                const int low = high >= 0 ? hexDigit(line[i + 3]) : -1;
                if (low >= 0) {
                    word += static_cast<char>(high * 16 + low);
                    i += 4;
                    continue;
                }
                if (next == '\\' || next == '"') {
                    word += next;
                    i += 2;
                    continue;
                }
            }
            word += c;
            ++i;
        }
        if (quoted) {
            if (i == line.size())
                return false; // unterminated quote
            ++i;
        }
        words.push_back(word);
    }
    return true;
}

bool readScript(const std::string &path);

// Applies the directives in words; false (with a message) on the first one that is wrong.
bool apply(const std::vector<std::string> &words)
{
    std::size_t i = 0;
    auto argument = [&](std::string &out) {
        if (i >= words.size())
            return false;
        out = words[i++];
        return true;
    };
    auto number = [&](long long &out) {
        std::string text;
        return argument(text) && parseNumber(text, out);
    };
    while (i < words.size()) {
        std::string name = words[i++];
        if (name.compare(0, 2, "--") == 0)
            name.erase(0, 2);
        bool ok = false;
        std::string a, b;
        long long w = 0, l = 0, v = 0;
        if (name == "window") {
            ok = argument(a) && argument(b);
            if (ok)
                config.windows.emplace_back(a, b);
        } else if (name == "answer") {
            ok = number(w) && number(l) && number(v);
            if (ok)
                config.answers[{ static_cast<std::uint64_t>(w), l }] = v;
        } else if (name == "hang") {
            ok = number(w) && number(l);
            if (ok)
                config.hangs.insert({ static_cast<std::uint64_t>(w), l });
        } else if (name == "log") {
            ok = argument(config.logPath);
        } else if (name == "exit-after") {
            ok = number(v) && v > 0;
            if (ok)
                config.exitAfterMs = static_cast<DWORD>(v);
        } else if (name == "script") {
            ok = argument(a) && readScript(a);
        }
        if (!ok) {
            std::fprintf(stderr, "fakewinamp: bad directive '%s'\n", name.c_str());
            return false;
        }
    }
    return true;
}

bool readScript(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "fakewinamp: cannot read %s\n", path.c_str());
        return false;
    }
    bool ok = true;
    std::string line;
    int c;
    do {
        c = std::fgetc(file);
        if (c != '\n' && c != EOF) {
            line += static_cast<char>(c);
            continue;
        }
        std::vector<std::string> words;
        ok = splitLine(line, words) && apply(words);
        line.clear();
    } while (ok && c != EOF);
    std::fclose(file);
    return ok;
}

void logMessage(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char *outcome, long long answer)
{
    if (!logFile)
        return;
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    std::fprintf(logFile, "%llu hwnd=0x%llx msg=0x%04x wParam=%llu lParam=%lld %s=%lld class=%s\n",
        ++messageCount, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
        message, static_cast<unsigned long long>(wParam), static_cast<long long>(lParam), outcome,
        answer, className);
    std::fflush(logFile);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        Query query { wParam, lParam };
        if (config.hangs.count(query)) {
            logMessage(window, message, wParam, lParam, "hang", 0);
            for (;;)
                Sleep(1000); // the exit-after watchdog ends the process
        }
        auto found = config.answers.find(query);
        LRESULT answer = found == config.answers.end() ? 0 : static_cast<LRESULT>(found->second);
        logMessage(window, message, wParam, lParam, "answer", answer);
        return answer;
    }
    if (message == WM_COMMAND) {
        logMessage(window, message, wParam, lParam, "answer", 0);
        return 0;
    }
    if (message == WM_DESTROY && --openWindows == 0)
        PostQuitMessage(0);
    LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
    logMessage(window, message, wParam, lParam, "default", answer);
    return answer;
}

DWORD WINAPI watchdog(LPVOID)
{
    Sleep(config.exitAfterMs);
    if (logFile)
        std::fflush(logFile);
    ExitProcess(3);
}

bool openWindow(const std::string &className, const std::string &text)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass {};
    if (!GetClassInfoA(instance, className.c_str(), &windowClass)) {
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = className.c_str();
        if (!RegisterClassA(&windowClass))
            return false;
    }
    HWND window = CreateWindowExA(0, className.c_str(), text.c_str(), WS_OVERLAPPEDWINDOW,
        CW_USEDEFAULT, CW_USEDEFAULT, 320, 120, nullptr, nullptr, instance, nullptr);
    if (!window)
        return false;
    ++openWindows;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    if (!apply(words) || config.windows.empty()) {
        std::fprintf(stderr,
            "usage: fakewinamp window CLASS TEXT [answer W L VALUE] [hang W L] "
            "[log FILE] [exit-after MS] [script FILE]\n");
        return 2;
    }
    if (!config.logPath.empty() && !(logFile = std::fopen(config.logPath.c_str(), "a"))) {
        std::fprintf(stderr, "fakewinamp: cannot write %s\n", config.logPath.c_str());
        return 2;
    }
    CloseHandle(CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr));
    for (const auto &[className, text] : config.windows) {
        if (!openWindow(className, text)) {
            std::fprintf(
                stderr, "fakewinamp: cannot open a window of class %s\n", className.c_str());
            return 1;
        }
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
