// Finds PELOX.INI (current directory, then beside the executable) and reads keys from it.
#include "PeloxIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const char *const FileName = "PELOX.INI";
}

QString peloxIniPath()
{
    const QString here = QDir::current().absoluteFilePath(QString::fromLatin1(FileName));
    if (QFileInfo(here).isFile())
        return here;
    // applicationDirPath needs the application object; without one only the current directory
    // counts.
    if (QCoreApplication::instance()) {
        const QString besideExe = QDir(QCoreApplication::applicationDirPath())
                                      .absoluteFilePath(QString::fromLatin1(FileName));
        if (QFileInfo(besideExe).isFile())
            return besideExe;
    }
    return {};
}

QVariant peloxSetting(const QString &key, const QVariant &fallback)
{
    const QString path = peloxIniPath();
    if (path.isEmpty())
        return fallback;
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(key, fallback);
}
