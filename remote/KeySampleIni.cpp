// Reads [Remote] KeySampleMs from PELOX.INI and checks it with parseKeySampleMs.
#include "KeySampleIni.h"

#include "KeySampling.h"
#include "SettingsRegistry.h"

#include <QDir>

int configuredKeySampleMs(int periodMs, std::FILE *errors)
{
    const SettingValue setting = settingValue(Setting::KeySampleMs);
    if (!setting.written)
        return DefaultKeySampleMs;
    const KeySampleSetting parsed = parseKeySampleMs(setting.text.toStdString(), periodMs);
    if (!parsed.error.empty()) {
        std::fprintf(errors, "%s:%d: [Remote] KeySampleMs: %s; %d ms applies\n",
            QDir::toNativeSeparators(setting.path).toLocal8Bit().constData(), setting.line,
            parsed.error.c_str(), DefaultKeySampleMs);
        std::fflush(errors);
    }
    return parsed.milliseconds;
}
