// No user configuration folder for PELOX.INI: on Windows the file is looked for only in the
// current directory and beside the executable.
#include "UserIniPath.h"

QString peloxUserIniPath()
{
    return {};
}
