// Starting and ending fakewinamp for the Wine tests, and reading its message log.
#include "FakeWinampProcess.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The folder of the running test program, without the closing backslash: "C:\t\tests.exe" gives
// "C:\t". start() expects fakewinamp.exe there.
std::string programFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\'));
}

// A script word: quoted, with \ and " escaped; every other byte goes in as it is.
std::string quoted(const std::string &word)
{
    std::string out = "\"";
    for (char c : word) {
        // The word a"b, for example, is written as "a\"b".
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

ScratchFolder::ScratchFolder()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // folders of one program apart. A name already taken makes CreateDirectoryA fail, and the next
    // number is tried.
    for (;;) {
        m_path = std::string(base) + "pelox-wine-" + std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(++counter);
        if (CreateDirectoryA(m_path.c_str(), nullptr))
            break;
    }
}

ScratchFolder::~ScratchFolder()
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((m_path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Skips "." and ".." along with any subfolder; only files directly in the folder are
            // deleted.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA(file(entry.cFileName).c_str());
        } while (FindNextFileA(search, &entry));
        // The search handle has to be closed first, as an open one can keep the folder from being
        // removed. RemoveDirectoryA also needs the folder to be empty.
        FindClose(search);
    }
    RemoveDirectoryA(m_path.c_str());
}

// Only the two paths are kept, not the folder. Declare the folder before the process, so that it
// is destroyed after the process has been stopped.
FakeWinampProcess::FakeWinampProcess(const ScratchFolder &folder)
    : m_scriptPath(folder.file("fakewinamp.script"))
    , m_logPath(folder.file("fakewinamp.log"))
{
}

FakeWinampProcess::~FakeWinampProcess()
{
    stop();
}

// Recorded twice: in the script for fakewinamp to create, and in m_windows for start() to wait
// for. The script is written in start(), so windows, answers and hangs have to be added before it.
void FakeWinampProcess::addWindow(const std::string &className, const std::string &text)
{
    m_windows.push_back({ className, text });
    m_script += "window " + quoted(className) + " " + quoted(text) + "\n";
}

void FakeWinampProcess::addAnswer(unsigned long long wParam, long long lParam, long long answer)
{
    m_script += "answer " + std::to_string(wParam) + " " + std::to_string(lParam) + " "
        + std::to_string(answer) + "\n";
}

void FakeWinampProcess::addHang(unsigned long long wParam, long long lParam)
{
    m_script += "hang " + std::to_string(wParam) + " " + std::to_string(lParam) + "\n";
}

bool FakeWinampProcess::start()
{
    FILE *script = std::fopen(m_scriptPath.c_str(), "wb");
    if (!script)
        return false;
    std::fputs(m_script.c_str(), script);
    // Closed before the process is created, so that fakewinamp finds the whole script on disk.
    std::fclose(script);

    // The watchdog ends a forgotten fakewinamp long after any test would have.
    std::string command = "\"" + programFolder() + "\\fakewinamp.exe\" exit-after 50000 log \""
        + m_logPath + "\" script \"" + m_scriptPath + "\"";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
            &startup, &m_process))
        return false;

    // Ready when the message loop first waits and every window (class and text) is there.
    WaitForInputIdle(m_process.hProcess, 20000);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // With no windows added this stays true, and start() succeeds on the first pass.
        bool all = true;
        for (const Window &window : m_windows)
            all = all && FindWindowA(window.className.c_str(), window.text.c_str()) != nullptr;
        if (all)
            return true;
        // Gives up early if the process has already ended; a wait of 0 ms only asks for its state.
        // The handles stay open until stop().
        if (std::chrono::steady_clock::now() > deadline
            || WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FakeWinampProcess::stop()
{
    if (!m_process.hProcess)
        return;
    TerminateProcess(m_process.hProcess, 0);
    // TerminateProcess returns before the process is gone, so this waits up to 20 seconds for its
    // end.
    WaitForSingleObject(m_process.hProcess, 20000);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
    // Clearing the handles makes a second stop(), such as the destructor's, do nothing.
    m_process = {};
}

// Returns the logged messages in file order, filtered by number; 0 selects them all. A log that
// cannot be opened gives an empty list.
std::vector<LoggedMessage> FakeWinampProcess::log(unsigned message) const
{
    std::vector<LoggedMessage> messages;
    FILE *file = std::fopen(m_logPath.c_str(), "rb");
    if (!file)
        return messages;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        LoggedMessage m;
        unsigned long long sequence = 0;
        char outcome[16] = {};
        // A line counts only if all seven fields are read, so a partly written one is skipped. The
        // last field is a lower-case word, "=" and a number: the word becomes outcome, at most 15
        // letters to fit the buffer with its closing zero, and the number becomes answer.
        if (std::sscanf(line, "%llu hwnd=0x%llx msg=0x%x wParam=%llu lParam=%lld %15[a-z]=%lld",
                &sequence, &m.window, &m.message, &m.wParam, &m.lParam, outcome, &m.answer)
            != 7)
            continue;
        m.outcome = outcome;
        if (message == 0 || m.message == message)
            messages.push_back(m);
    }
    std::fclose(file);
    return messages;
}

// Wine's ntdll.dll exports wine_get_version and the one in Windows does not, so finding the
// function is enough; it is not called.
bool runningUnderWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
