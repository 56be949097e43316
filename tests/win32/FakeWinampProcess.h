// Test helpers for the Wine tests: a scratch folder per test, and FakeWinampProcess, which starts
// tools/fakewinamp with a script of windows and answers, waits until its windows are up, reads its
// message log, and ends it (and so its windows) when the test is done.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A fresh, empty folder under the Windows temporary folder, removed with its files at the end.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// One line of fakewinamp's message log.
struct LoggedMessage
{
    unsigned long long window = 0;
    unsigned message = 0;
    unsigned long long wParam = 0;
    long long lParam = 0;
    std::string outcome; // "answer", "default" or "hang"
    long long answer = 0;
};

class FakeWinampProcess
{
public:
    // One window to open: its class and its text (raw Latin-1 bytes).
    struct Window
    {
        std::string className;
        std::string text;
    };

    explicit FakeWinampProcess(const ScratchFolder &folder);
    ~FakeWinampProcess();
    FakeWinampProcess(const FakeWinampProcess &) = delete;
    FakeWinampProcess &operator=(const FakeWinampProcess &) = delete;

    void addWindow(const std::string &className, const std::string &text);
    void addAnswer(unsigned long long wParam, long long lParam, long long answer);
    void addHang(unsigned long long wParam, long long lParam);

    // Writes the script, starts the program and waits until every window can be found.
    bool start();
    // Ends the program and waits until it is gone, so its windows are gone too.
    void stop();
    // The messages logged so far, in arrival order; only those of one kind when message != 0.
    std::vector<LoggedMessage> log(unsigned message = 0) const;

private:
    std::string m_scriptPath;
    std::string m_logPath;
    std::string m_script;
    std::vector<Window> m_windows;
    PROCESS_INFORMATION m_process {};
};

// True when this program runs under Wine rather than on Windows itself.
bool runningUnderWine();
