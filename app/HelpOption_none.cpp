// Outside Windows there is no help option beyond --help and -h.
#include "HelpOption.h"

bool isPlatformHelpOption(const char *)
{
    return false;
}
