// A windowed program started from a Command Prompt has no standard output or error unless they
// were redirected; those that lead nowhere are pointed at the Command Prompt's console. A
// redirected stream (pelox.exe /? > usage.txt) stays where it was sent.
#include "ConsoleText.h"

#include <windows.h>

#include <cstdio>

namespace {
bool leadsSomewhere(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
} // namespace

void writeAnswersToTheStartingConsole()
{
    const bool output = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool error = leadsSomewhere(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error)
        std::freopen("CONOUT$", "w", stderr);
}
