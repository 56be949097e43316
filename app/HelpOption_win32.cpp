// On Windows "/?" asks a program for its usage, as Command Prompt's own commands answer it.
#include "HelpOption.h"

#include <cstring>

bool isPlatformHelpOption(const char *argument)
{
    return std::strcmp(argument, "/?") == 0;
}
