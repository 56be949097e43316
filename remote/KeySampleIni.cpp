// Reads [Remote] KeySampleMs and KeyIdleMs from PELOX.INI and checks them with their parse
// functions.
#include "KeySampleIni.h"

#include "KeySampling.h"
#include "SettingsRegistry.h"

#include <QDir>

#include <functional>

namespace {
// The setting's value as parse reads it, a refused one reported with the file and its line.
int configuredMs(Setting which, const char *key, int fallback,
    const std::function<KeySampleSetting(const std::string &)> &parse, std::FILE *errors)
{
    const SettingValue setting = settingValue(which);
    if (!setting.written)
        return fallback;
    const KeySampleSetting parsed = parse(setting.text.toStdString());
    if (!parsed.error.empty()) {
        std::fprintf(errors, "%s:%d: [Remote] %s: %s; %d ms applies\n",
            QDir::toNativeSeparators(setting.path).toLocal8Bit().constData(), setting.line, key,
            parsed.error.c_str(), fallback);
        std::fflush(errors);
    }
    return parsed.milliseconds;
}
} // namespace

int configuredKeySampleMs(int periodMs, std::FILE *errors)
{
    return configuredMs(
        Setting::KeySampleMs, "KeySampleMs", DefaultKeySampleMs,
        [periodMs](const std::string &text) { return parseKeySampleMs(text, periodMs); }, errors);
}

int configuredKeyIdleMs(std::FILE *errors)
{
    return configuredMs(Setting::KeyIdleMs, "KeyIdleMs", DefaultKeyIdleMs, parseKeyIdleMs, errors);
}
