// Windows: the process ends without running the libraries' unload code (see ProcessEnd.h).
#include "ProcessEnd.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

void endProcess(int status)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    // TerminateProcess does not return for the calling process; should it fail, end anyway.
    std::_Exit(status);
}
