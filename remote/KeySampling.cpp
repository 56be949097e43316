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

KeySampleSetting refused(const std::string &why)
{
    KeySampleSetting setting;
    setting.error = why;
    return setting;
}

// A whole number of milliseconds from 0 to most; beyond it the error is tooLong's, and any
// refused text gives fallback.
KeySampleSetting parseMilliseconds(
    const std::string &text, long long most, const std::string &tooLong, int fallback)
{
    const std::string value = trimmed(text);
    char *end = nullptr;
    errno = 0;
    const long long number = value.empty() ? 0 : std::strtoll(value.c_str(), &end, 10);
    KeySampleSetting setting;
    if (value.empty() || errno != 0 || *end != '\0')
        setting = refused("\"" + value + "\" is not a whole number of milliseconds");
    else if (number < 0)
        setting = refused("\"" + value + "\" is negative");
    else if (number > most)
        setting = refused("\"" + value + "\" is " + tooLong);
    else
        setting.milliseconds = static_cast<int>(number);
    if (!setting.error.empty())
        setting.milliseconds = fallback;
    return setting;
}
} // namespace

KeySampleSetting parseKeySampleMs(const std::string &text, int periodMs)
{
    return parseMilliseconds(text, periodMs,
        "longer than the loop's period of " + std::to_string(periodMs) + " ms", DefaultKeySampleMs);
}

KeySampleSetting parseKeyIdleMs(const std::string &text)
{
    return parseMilliseconds(text, MaxKeyIdleMs,
        "longer than an hour (" + std::to_string(MaxKeyIdleMs) + " ms)", DefaultKeyIdleMs);
}

int samplePeriodMs(int keySampleMs, int keyIdleMs, long long sinceLastCodeMs)
{
    if (keySampleMs <= 0 || keyIdleMs <= 0 || sinceLastCodeMs < keyIdleMs)
        return keySampleMs;
    return keySampleMs > IdleKeySampleMs ? keySampleMs : IdleKeySampleMs;
}
