// KeySettings: reads [Keys], parses it, reports what was left out, and reads it again after the
// file has changed.
#include "KeySettings.h"

#include "PeloxIni.h"
#include "RemoteThread.h"

#include <QDir>
#include <QFileInfo>

QString keySettingMessage(const QString &path, const KeySettingProblem &problem)
{
    return QStringLiteral("%1:%2: [Keys] %3")
        .arg(QDir::toNativeSeparators(path))
        .arg(problem.line)
        .arg(problem.reason);
}

KeySettings::KeySettings(std::FILE *errors, Apply apply, QObject *parent)
    : QObject(parent)
    , m_path(peloxIniPath())
    , m_errors(errors)
    , m_apply(std::move(apply))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { load(false); });
    if (!m_path.isEmpty()) {
        // An editor that saves by writing a new file and renaming it over the old one ends the
        // file's watch; the folder's watch sees the new file arrive. While the file itself is
        // watched, the rest of the folder's traffic is none of this watch's business.
        m_watcher.addPath(QFileInfo(m_path).absolutePath());
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (!m_watcher.files().contains(m_path))
                m_settle.start();
        });
    }
    load(true);
}

void KeySettings::load(bool first)
{
    if (m_path.isEmpty()) {
        m_apply({});
        return;
    }
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    // The file in use now, which is another one once the first is gone: the lines and the name
    // their messages give come from the same reading of it.
    QString source;
    std::vector<KeySettingLine> lines;
    for (const PeloxIniEntry &entry : peloxIniGroup(QStringLiteral("Keys"), &source))
        lines.push_back({ entry.line, entry.key, entry.value });
    if (!first && lines == m_lines)
        return;
    m_lines = std::move(lines);
    const KeyAliases parsed = parseKeyAliases(m_lines);
    for (const KeySettingProblem &problem : parsed.problems)
        std::fprintf(
            m_errors, "%s\n", keySettingMessage(source, problem).toLocal8Bit().constData());
    std::fflush(m_errors);
    m_apply(parsed.aliases);
}

void watchKeySettings(RemoteThread &worker, QObject *parent)
{
    new KeySettings(
        stderr, [&worker](const std::vector<KeyAlias> &aliases) { worker.setKeyAliases(aliases); },
        parent);
}
