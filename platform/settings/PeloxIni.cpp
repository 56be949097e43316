// Finds PELOX.INI (current directory, beside the executable, then the user's configuration
// folder) and answers settings from one parsed copy of it. The places are looked at again only
// when their watch notices a change, while a change settles, and once a second otherwise. The copy
// is replaced only when the thing at the file's name changes (another file, time, size or access
// rights), and only once the change has settled: unchanged for half a second and no longer open for
// writing, so that a file caught half written is never used. A file that cannot be used (too large,
// unreadable, not a regular file) is named on stderr with the reason, and the built-in settings
// apply.
#include "PeloxIni.h"
#include "IniFile.h"
#include "IniWatch.h"
#include "UserIniPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

namespace {
const char *const FileName = "PELOX.INI";

using SteadyClock = std::chrono::steady_clock;
constexpr int FirstReadAttempts = 3;
// How often the places are looked at without any notice of a change: what no watch sees (a
// folder on a network file system, a change of the current directory) is found this late.
constexpr auto LookEvery = std::chrono::seconds(1);

// One version of the thing at a path: which path, and its stamp.
struct Version
{
    QString path;
    IniFileStamp stamp;
    bool operator==(const Version &other) const
    {
        return path == other.path && stamp == other.stamp;
    }
};

// One parsed PELOX.INI and the version it came from.
struct IniSnapshot
{
    Version version;
    IniText ini;
    QString problem; // why the file was not used; empty when it was (or when there is none)
};

// The first of places that holds something, or an empty text.
QString firstFound(const QStringList &places)
{
    for (const QString &candidate : places) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

Version versionIn(const QStringList &places)
{
    const QString path = firstFound(places);
    return { path, path.isEmpty() ? IniFileStamp {} : iniFileStamp(path) };
}

QString problemLine(const QString &path, const QString &text)
{
    return QStringLiteral("settings file %1 %2").arg(QDir::toNativeSeparators(path), text);
}

void report(const QString &path, const QString &text)
{
    std::fprintf(stderr, "pelox: %s\n", problemLine(path, text).toLocal8Bit().constData());
    std::fflush(stderr);
}

// The snapshot of version, or nothing when the file changed while it was read. What keeps the
// file from use, or the lines left out past the cap, is said on stderr.
std::shared_ptr<const IniSnapshot> readSnapshot(const Version &version)
{
    auto snapshot = std::make_shared<IniSnapshot>();
    snapshot->version = version;
    if (version.path.isEmpty() || !version.stamp.exists)
        return snapshot;
    const IniFileRead read = readIniFile(version.path, PeloxIniMaxBytes);
    if (read.changedWhileRead)
        return nullptr;
    snapshot->version.stamp = read.stamp;
    if (!read.stamp.exists) // gone since it was found
        return snapshot;
    if (!read.problem.isEmpty()) {
        snapshot->problem = read.problem;
        report(version.path, read.problem + QStringLiteral("; the built-in settings apply"));
        return snapshot;
    }
    snapshot->ini = parseIniText(read.bytes, PeloxIniMaxEntries);
    if (!snapshot->ini.problem.isEmpty()) {
        snapshot->problem = snapshot->ini.problem;
        report(
            version.path, snapshot->ini.problem + QStringLiteral("; the built-in settings apply"));
        return snapshot;
    }
    if (snapshot->ini.firstLineLeftOut > 0)
        report(version.path,
            QStringLiteral("holds more than %1 settings; line %2 and those after it are ignored")
                .arg(PeloxIniMaxEntries)
                .arg(snapshot->ini.firstLineLeftOut));
    return snapshot;
}

// A change seen and not yet taken: the version seen and since when it has been seen.
struct Pending
{
    Version version;
    SteadyClock::time_point since;
};

// Whether a changed version may be taken now: unchanged for the settling time (seen that long, or
// modified that long ago), and not open for writing.
bool hasSettled(const Pending &pending)
{
    using namespace std::chrono;
    const auto settle = milliseconds(PeloxIniSettleMs);
    const auto modified = system_clock::time_point(
        duration_cast<system_clock::duration>(nanoseconds(pending.version.stamp.modifiedNs)));
    const bool quiet = SteadyClock::now() - pending.since >= settle
        || (pending.version.stamp.exists && system_clock::now() - modified >= settle);
    return quiet && !(pending.version.stamp.regular && iniFileIsBeingWritten(pending.version.path));
}

// The copy in use and the change waiting to be taken, shared by every thread.
class Settings
{
public:
    // The copy to answer from: the first reading at once, a later version once it has settled.
    std::shared_ptr<const IniSnapshot> current()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a notice of a change, nothing settling and a recent look, the copy stands.
        const bool notice = m_watch.changed();
        if (m_copy && !m_pending && !notice && SteadyClock::now() < m_nextLook)
            return m_copy;
        const Version seen = look();
        if (!m_copy) {
            // A file that keeps changing while it is read leaves the built-in settings in use
            // for now, and is taken once it has settled, as any later change is.
            for (int attempt = 0; attempt < FirstReadAttempts && !m_copy; ++attempt)
                m_copy = readSnapshot(seen);
            if (!m_copy)
                m_copy = std::make_shared<const IniSnapshot>();
            return m_copy;
        }
        if (m_copy->version == seen) {
            m_pending.reset();
            return m_copy;
        }
        if (!m_pending || !(m_pending->version == seen))
            m_pending = Pending { seen, SteadyClock::now() };
        if (!hasSettled(*m_pending))
            return m_copy;
        if (const auto fresh = readSnapshot(seen)) {
            m_copy = fresh;
            m_pending.reset();
        } else {
            m_pending = Pending { seen, SteadyClock::now() };
        }
        return m_copy;
    }

    bool settling()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending.has_value();
    }

    void lookAgain()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nextLook = {};
    }

private:
    // The version at the places now. The watch is set up again first, so that a change made
    // while the places are looked at is noticed next time.
    Version look()
    {
        const QStringList places = peloxIniCandidates();
        m_watch.watch(places);
        m_nextLook = SteadyClock::now() + LookEvery;
        return versionIn(places);
    }

    std::mutex m_mutex;
    IniWatch m_watch;
    SteadyClock::time_point m_nextLook;
    std::shared_ptr<const IniSnapshot> m_copy;
    std::optional<Pending> m_pending;
};

Settings &settings()
{
    // Never destroyed: the worker thread may still ask for a setting while the process ends.
    static Settings *const instance = new Settings;
    return *instance;
}

// QCoreApplication::applicationDirPath fills a cache of Qt's own, without a lock, on its first
// call: the two threads that ask for settings must not make that first call at the same time.
QString executableFolder()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    return QCoreApplication::applicationDirPath();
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
    return firstFound(peloxIniCandidates());
}

void peloxIniLookAgain()
{
    settings().lookAgain();
}

QVariant peloxSetting(const QString &key, const QVariant &fallback)
{
    const std::shared_ptr<const IniSnapshot> copy = settings().current();
    const auto found = copy->ini.values.constFind(iniValueKey(key));
    return found == copy->ini.values.constEnd() ? fallback : QVariant(*found);
}

std::vector<PeloxIniEntry> peloxIniGroup(const QString &group, QString *path)
{
    const std::shared_ptr<const IniSnapshot> copy = settings().current();
    if (path)
        *path = copy->version.stamp.exists ? copy->version.path : QString();
    return copy->ini.groups.value(iniGroupKey(group));
}

std::optional<PeloxIniEntry> peloxIniEntry(const QString &key, QString *path)
{
    const std::shared_ptr<const IniSnapshot> copy = settings().current();
    if (path)
        *path = copy->version.stamp.exists ? copy->version.path : QString();
    const auto found = copy->ini.entries.constFind(iniValueKey(key));
    if (found == copy->ini.entries.constEnd())
        return std::nullopt;
    return *found;
}

QString peloxIniProblem()
{
    const std::shared_ptr<const IniSnapshot> copy = settings().current();
    return copy->problem.isEmpty()
        ? QString()
        : problemLine(
            copy->version.path, copy->problem + QStringLiteral("; the built-in settings apply"));
}

IniEncoding peloxIniEncoding()
{
    return settings().current()->ini.encoding;
}

bool peloxIniSettling()
{
    return settings().settling();
}
