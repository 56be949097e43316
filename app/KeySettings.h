// KeySettings: the [Keys] section of PELOX.INI, read at start-up and again whenever the file in
// use changes, its aliases handed each time to whoever applies them (the worker). Each entry left
// out is reported on the error stream, one line each, naming the file, the line and the reason; a
// bad entry never stops the start. A change elsewhere in the file leaves the aliases and the
// messages alone.
#pragma once

#include "KeyAliases.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

class RemoteThread;

// "PATH:LINE: [Keys] REASON"
QString keySettingMessage(const QString &path, const KeySettingProblem &problem);

class KeySettings : public QObject
{
public:
    using Apply = std::function<void(const std::vector<KeyAlias> &)>;

    // Reads the section of the PELOX.INI in use (nothing without one) and calls apply before
    // returning; then watches that file and its folder, so that a file saved in place or replaced
    // by a new one is read again once the writes have settled.
    KeySettings(std::FILE *errors, Apply apply, QObject *parent = nullptr);

    // Milliseconds without a further change before a changed file is read.
    static constexpr int SettleMs = 200;

private:
    // Reads the section; reports and applies it the first time and whenever its lines changed.
    void load(bool first);

    QString m_path;
    std::FILE *m_errors;
    Apply m_apply;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::vector<KeySettingLine> m_lines;
};

// The PELOX.INI in use: its aliases go to worker now, before its loop starts, and again whenever
// the file changes; messages on standard error. The watch lives as long as parent.
void watchKeySettings(RemoteThread &worker, QObject *parent);
