// Recognises "COMn" port names and makes the Win32 device-namespace name from one.
#include "ComPortName.h"

#include <cctype>

int comPortNumber(const std::string &name)
{
    const auto lower
        = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const bool comName = name.size() >= 4 && name.size() <= 6 && lower(name[0]) == 'c'
        && lower(name[1]) == 'o' && lower(name[2]) == 'm' && name[3] != '0'
        && name.find_first_not_of("0123456789", 3) == std::string::npos;
    return comName ? std::stoi(name.substr(3)) : 0;
}

std::string win32PortPath(const char *portName)
{
    const std::string name = portName ? portName : "";
    return comPortNumber(name) > 0 ? "\\\\.\\" + name : name;
}
