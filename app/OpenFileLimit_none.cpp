// Windows: no per-process limit on open files that Pelox could come near, so the check passes.
#include "OpenFileLimit.h"

bool ensureOpenFileLimit(std::FILE *)
{
    return true;
}
