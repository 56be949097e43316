// POSIX: the usual end of main (static destructors, then the libraries') is kept.
#include "ProcessEnd.h"

#include <cstdio>

void endProcess(int)
{
    std::fflush(nullptr);
}
