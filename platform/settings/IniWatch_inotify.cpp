// IniWatch through inotify: one non-blocking descriptor, rebuilt on every watch call. Each path's
// folder is watched for events that name the file (created, removed, renamed, written, its rights
// changed); a folder that does not exist yet is stood in for by its nearest existing ancestor,
// watched for the name of the next folder down. The file itself is watched too, links followed,
// so that a change to the file a link leads to is seen. Asking costs one read that finds nothing.
#include "IniWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr std::uint32_t FolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t FileEvents
    = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
} // namespace

struct IniWatch::Native
{
    int fd = -1;
    // For each folder watched, the names in it that matter; a file's own watch has none, and
    // every event on it counts.
    QHash<int, QList<QByteArray>> names;

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        names.clear();
    }

    // Watches the folder the path is in for the path's name, or the nearest existing ancestor
    // for the name of the next folder down.
    void watchFolderOf(const QString &path)
    {
        QFileInfo item(path);
        for (int depth = 0; depth < 64; ++depth) {
            const QString folder = item.absolutePath();
            const int wd
                = ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), FolderEvents);
            if (wd >= 0) {
                names[wd].append(QFile::encodeName(item.fileName()));
                return;
            }
            if (errno != ENOENT && errno != ENOTDIR)
                return;
            const QFileInfo up(folder);
            if (up.absoluteFilePath() == item.absoluteFilePath() || QDir(folder).isRoot())
                return;
            item = up;
        }
    }

    void watchFile(const QString &path)
    {
        const int wd = ::inotify_add_watch(fd, QFile::encodeName(path).constData(), FileEvents);
        if (wd >= 0 && !names.contains(wd))
            names.insert(wd, {});
    }

    // Whether the event concerns a watched name (or the watched thing itself).
    bool matters(const struct inotify_event &event) const
    {
        if (event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
            return true;
        const auto found = names.constFind(event.wd);
        if (found == names.constEnd())
            return false;
        if (found->isEmpty() || event.len == 0)
            return true;
        const QByteArray name(event.name);
        return found->contains(name);
    }
};

IniWatch::IniWatch()
    : m_native(new Native)
{
}

IniWatch::~IniWatch()
{
    m_native->close();
    delete m_native;
}

void IniWatch::watch(const QStringList &paths)
{
    m_native->close();
    m_native->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_native->fd < 0)
        return;
    for (const QString &path : paths) {
        m_native->watchFolderOf(path);
        m_native->watchFile(path);
    }
}

bool IniWatch::changed()
{
    if (m_native->fd < 0)
        return true;
    bool changed = false;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_native->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return changed || errno != EAGAIN;
        if (n == 0)
            return true;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            changed = changed || m_native->matters(*event);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
    }
}
