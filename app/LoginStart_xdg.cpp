// LoginStart on Linux: the autostart entry in $XDG_CONFIG_HOME/autostart (by default
// ~/.config/autostart), written atomically; removing it removes the file.
#include "LoginStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Computed afresh on every call and used by the check, the displayed place, the write and the
// removal, so all four mean the same file.
QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/pelox.desktop");
}

// The space after "Exec=pelox" separates the program from LoginStartOptions, and the newline that
// follows closes the Exec line before Icon.
QByteArray entryText()
{
    return QByteArray("[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Pelox\n"
                      "Comment=Remote control and status display for media players\n"
                      "Exec=pelox ")
        + LoginStartOptions
        + "\n"
          "Icon=pelox\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}
} // namespace

bool startsAtLogin()
{
    return QFile::exists(entryPath());
}

QString loginStartPlace()
{
    return QDir::toNativeSeparators(entryPath());
}

bool setStartAtLogin(bool start, QString *error)
{
    const QString path = entryPath();
    if (!start) {
        QFile file(path);
        // A file that is already absent counts as success, so switching the start off twice is no
        // error.
        if (!file.exists() || file.remove())
            return true;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry in commit(), so a failed or
    // short write leaves an earlier entry untouched. The && chain creates the folder first and
    // stops at the first failure.
    QSaveFile file(path);
    const bool ok = QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(entryText()) == entryText().size() && file.commit();
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return ok;
}
