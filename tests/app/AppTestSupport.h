// Helpers shared by the application's tests: polling with a deadline while Qt delivers events,
// and a scratch directory holding the PELOX.INI that points the program at a given port.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

// Processes events until done() holds or timeoutMs passes; returns done()'s last answer.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Writes PELOX.INI with [Serial] Port=port into dir, then the lines of more (other sections);
// returns whether it was written.
inline bool writePeloxIni(
    const QTemporaryDir &dir, const QString &port, const QByteArray &more = {})
{
    QFile ini(dir.filePath(QStringLiteral("PELOX.INI")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    ini.write("[Serial]\nPort=" + port.toUtf8() + "\n" + more);
    return true;
}
