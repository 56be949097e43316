// The help option of the platform's own tradition, beside --help and -h: "/?" on Windows, none
// elsewhere (where "/?" could be a path). HelpOption_win32.cpp or HelpOption_none.cpp, chosen by
// CMake, says which.
#pragma once

// True when the argument asks for the usage in the platform's own way.
bool isPlatformHelpOption(const char *argument);
