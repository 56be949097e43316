// The [Remote] KeySampleMs setting's check: a whole number of milliseconds within the loop's
// period, or the default with the reason.
#include "KeySampling.h"

#include <cerrno>
#include <cstdlib>

namespace {
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A non-blank exists here, so the second search succeeds: " 31 " gives 2 - 1 + 1 = 2
    // characters.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// milliseconds keeps its initial default, so a caller can use it without testing error.
KeySampleSetting refused(const std::string &why)
{
    KeySampleSetting setting;
    setting.error = why;
    return setting;
}
} // namespace

KeySampleSetting parseKeySampleMs(const std::string &text, int periodMs)
{
    const std::string value = trimmed(text);
    char *end = nullptr;
    // strtoll sets errno on overflow but never clears it; a stale value would refuse a good
    // number.
    errno = 0;
    const long long number = value.empty() ? 0 : std::strtoll(value.c_str(), &end, 10);
    // Empty text leaves end null, so it is tested before *end; "31ms" stops at 'm' and is refused.
    if (value.empty() || errno != 0 || *end != '\0')
        return refused("\"" + value + "\" is not a whole number of milliseconds");
    if (number < 0)
        return refused("\"" + value + "\" is negative");
    if (number > periodMs)
        return refused("\"" + value + "\" is longer than the loop's period of "
            + std::to_string(periodMs) + " ms");
    KeySampleSetting setting;
    // Lossless: number is now within 0 to periodMs, itself an int.
    setting.milliseconds = static_cast<int>(number);
    return setting;
}
