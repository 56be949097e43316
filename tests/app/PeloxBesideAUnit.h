// PeloxBesideAUnit: a pelox the test starts and watches itself, in a scratch folder whose
// PELOX.INI names an emulated unit's link, with the test driver as the user at the screen.
#pragma once

#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "EmulatedUnit.h"
#include "PtyLink.h"

#include <QProcess>
#include <QTemporaryDir>

// driverLog() is what the test driver has written so far.
struct PeloxBesideAUnit
{
    QTemporaryDir dir;
    EmulatedUnit unit;
    PtyLink link { unit };
    QProcess pelox;

    bool start(const QString &busAddress, const QStringList &arguments = {},
        const QProcessEnvironment &extra = {})
    {
        if (!dir.isValid() || !link.start(dir.filePath(QStringLiteral("unit")).toStdString())
            || !writePeloxIni(dir, QString::fromStdString(link.path())))
            return false;
        pelox.setProcessEnvironment(peloxEnvironment(dir.path(), busAddress, extra));
        pelox.setWorkingDirectory(dir.path());
        pelox.start(QStringLiteral(PELOX_BINARY), arguments);
        return pelox.waitForStarted(5000);
    }

    QString driverLog() const
    {
        QFile log(dir.filePath(QStringLiteral("driver.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
};
