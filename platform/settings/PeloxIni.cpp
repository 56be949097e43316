// Finds PELOX.INI (current directory, beside the executable, then the user's configuration
// folder) and answers settings from one parsed copy of it, read again only when the file in use
// changes: another path, another modification time or another size.
#include "PeloxIni.h"
#include "UserIniPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {
const char *const FileName = "PELOX.INI";

// What tells one version of a file from another: its path, modification time (to the
// nanosecond where the file system keeps it) and size.
struct FileStamp
{
    QString path;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;

    bool operator==(const FileStamp &other) const
    {
        return path == other.path && modified == other.modified && size == other.size;
    }
};

FileStamp stampOf(const QString &path)
{
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    std::error_code error;
    FileStamp stamp { path, std::filesystem::last_write_time(native, error), 0 };
    stamp.size = std::filesystem::file_size(native, error);
    return stamp;
}

// One parsed PELOX.INI and the stamp of the file it came from.
struct IniSnapshot
{
    FileStamp stamp;
    QHash<QString, QVariant> values; // "Group/Key" as QSettings reads them
    QHash<QString, std::vector<PeloxIniEntry>> groups; // raw lines, in file order
};

// The "key=value" lines of every group, numbered as in the file. Comment lines (';' or '#') and
// lines without '=' are skipped; lines before the first header belong to [General].
QHash<QString, std::vector<PeloxIniEntry>> readGroups(const QString &path)
{
    QHash<QString, std::vector<PeloxIniEntry>> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    const QString text = QString::fromUtf8(file.readAll());
    QString group = QStringLiteral("General");
    int number = 0;
    for (const QStringView raw : QStringView(text).split(u'\n')) {
        ++number;
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        groups[group].push_back({ line.left(equals).trimmed().toString(),
            line.mid(equals + 1).trimmed().toString(), number });
    }
    return groups;
}

std::shared_ptr<const IniSnapshot> readSnapshot(const FileStamp &stamp)
{
    auto snapshot = std::make_shared<IniSnapshot>();
    snapshot->stamp = stamp;
    const QSettings ini(stamp.path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys())
        snapshot->values.insert(key, ini.value(key));
    snapshot->groups = readGroups(stamp.path);
    return snapshot;
}

// QCoreApplication::applicationDirPath fills a cache of Qt's own, without a lock, on its first
// call: the two threads that ask for settings must not make that first call at the same time.
QString executableFolder()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    return QCoreApplication::applicationDirPath();
}

// The snapshot of the file in use, parsed again only when that file changed since the last call.
// The file is stamped before it is read, so a change made during the read is caught next time.
std::shared_ptr<const IniSnapshot> currentSnapshot()
{
    static std::mutex mutex;
    static std::shared_ptr<const IniSnapshot> cached;
    static const auto none = std::make_shared<const IniSnapshot>();

    const QString path = peloxIniPath();
    if (path.isEmpty())
        return none;
    const FileStamp stamp = stampOf(path);
    std::lock_guard<std::mutex> lock(mutex);
    if (!cached || !(cached->stamp == stamp))
        cached = readSnapshot(stamp);
    return cached;
}
} // namespace

QStringList peloxIniCandidates()
{
    QStringList candidates { QDir::current().absoluteFilePath(QString::fromLatin1(FileName)) };
    // applicationDirPath needs the application object; without one that place is skipped.
    if (QCoreApplication::instance())
        candidates << QDir(executableFolder()).absoluteFilePath(QString::fromLatin1(FileName));
    const QString user = peloxUserIniPath();
    if (!user.isEmpty())
        candidates << user;
    return candidates;
}

QString peloxIniPath()
{
    for (const QString &candidate : peloxIniCandidates()) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QVariant peloxSetting(const QString &key, const QVariant &fallback)
{
    const std::shared_ptr<const IniSnapshot> ini = currentSnapshot();
    return ini->values.value(key, fallback);
}

std::vector<PeloxIniEntry> peloxIniGroup(const QString &group, QString *path)
{
    const std::shared_ptr<const IniSnapshot> ini = currentSnapshot();
    if (path)
        *path = ini->stamp.path;
    return ini->groups.value(group);
}
