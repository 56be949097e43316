// SettingsScratch: the scratch places of a test that reads PELOX.INI. A scratch current
// directory, and a scratch user configuration folder that XDG_CONFIG_HOME points at, so that no
// PELOX.INI of the machine takes part; the current directory, HOME and XDG_CONFIG_HOME are put
// back as they were (unset again if they were unset) when the scratch goes, however the test ends,
// and the settings look at the new places at once both times.
// Shared by the settings tests and the application's [Keys] tests.
#pragma once

#include "PeloxIni.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

class SettingsScratch
{
public:
    SettingsScratch()
        : m_previousCwd(QDir::currentPath())
        , m_home(saved("HOME"))
        , m_config(saved("XDG_CONFIG_HOME"))
    {
        m_valid = m_cwd.isValid() && m_configDir.isValid() && QDir::setCurrent(m_cwd.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configDir.path()));
        peloxIniLookAgain();
    }
    ~SettingsScratch()
    {
        QDir::setCurrent(m_previousCwd);
        restore("HOME", m_home);
        restore("XDG_CONFIG_HOME", m_config);
        peloxIniLookAgain();
    }
    SettingsScratch(const SettingsScratch &) = delete;
    SettingsScratch &operator=(const SettingsScratch &) = delete;

    bool isValid() const { return m_valid; }
    // The scratch current directory and the folder XDG_CONFIG_HOME names.
    QString cwd() const { return m_cwd.path(); }
    QString config() const { return m_configDir.path(); }
    QString cwdIni() const { return m_cwd.filePath(QStringLiteral("PELOX.INI")); }
    QString userIni() const { return m_configDir.filePath(QStringLiteral("pelox/PELOX.INI")); }

    // A modification time long past: a file written with it is used at once, not after the time
    // a changed file must stay unchanged.
    static QDateTime longAgo() { return QDateTime::currentDateTimeUtc().addSecs(-100); }

    // Writes text to path (creating its folder) in place and sets its modification time (none:
    // the time of the writing). Returns whether all of it worked.
    static bool write(const QString &path, const QByteArray &text, const QDateTime &modified)
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(text) != text.size())
            return false;
        // Flushed first: the buffered bytes written at close would otherwise stamp the file again.
        return file.flush()
            && (!modified.isValid()
                || file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // Replaces the thing at path by a link to target, as `ln -sfn` does: a new link renamed over
    // it, so that the name never names nothing.
    static bool pointLink(const QString &path, const QString &target)
    {
        const QString fresh = path + QStringLiteral(".new-link");
        QFile::remove(fresh);
        return QFile::link(target, fresh)
            && std::rename(
                   QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData())
            == 0;
    }

private:
    static std::optional<QByteArray> saved(const char *name)
    {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qgetenv(name);
    }
    static void restore(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    QString m_previousCwd;
    std::optional<QByteArray> m_home;
    std::optional<QByteArray> m_config;
    QTemporaryDir m_cwd;
    QTemporaryDir m_configDir;
    bool m_valid = false;
};
