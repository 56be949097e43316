// Reads [Remote] KeySampleMs from PELOX.INI and checks it with parseKeySampleMs.
#include "KeySampleIni.h"

#include "KeySampling.h"
#include "PeloxIni.h"

#include <QDir>

int configuredKeySampleMs(int periodMs, std::FILE *errors)
{
    QString path;
    const PeloxIniEntry *setting = nullptr;
    const std::vector<PeloxIniEntry> entries = peloxIniGroup(QStringLiteral("Remote"), &path);
    for (const PeloxIniEntry &entry : entries) {
        if (entry.key == QLatin1String("KeySampleMs"))
            setting = &entry; // the last one written wins, as for every other key
    }
    if (!setting)
        return DefaultKeySampleMs;
    const KeySampleSetting parsed = parseKeySampleMs(setting->value.toStdString(), periodMs);
    if (!parsed.error.empty()) {
        std::fprintf(errors, "%s:%d: [Remote] KeySampleMs: %s; %d ms applies\n",
            QDir::toNativeSeparators(path).toLocal8Bit().constData(), setting->line,
            parsed.error.c_str(), DefaultKeySampleMs);
        std::fflush(errors);
    }
    return parsed.milliseconds;
}
