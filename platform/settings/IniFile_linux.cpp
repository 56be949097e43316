// PELOX.INI through POSIX calls: stat for the stamp; a reading that looks at the kind of thing at
// the path before opening it and opens without blocking, so a FIFO or a device put there is
// refused, never waited on or read; and a read lease to tell whether someone has the file open
// for writing.
#include "IniFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
IniFileStamp stampOf(const struct stat &info)
{
    IniFileStamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(info.st_mode);
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = info.st_size;
    stamp.access = info.st_mode;
    stamp.owner = std::uint64_t(info.st_uid) << 32 | info.st_gid;
    return stamp;
}

// What the thing at the path is, for the message that refuses it.
const char *kindOf(mode_t mode)
{
    static const struct
    {
        mode_t type;
        const char *name;
    } kinds[] = {
        { S_IFIFO, "a FIFO" },
        { S_IFCHR, "a character device" },
        { S_IFBLK, "a block device" },
        { S_IFDIR, "a folder" },
        { S_IFSOCK, "a socket" },
    };
    for (const auto &kind : kinds)
        if ((mode & S_IFMT) == kind.type)
            return kind.name;
    return "not a regular file";
}

QString notRegular(mode_t mode)
{
    return QStringLiteral("is not a regular file but %1").arg(QLatin1String(kindOf(mode)));
}

QString cannotRead(int error)
{
    return QStringLiteral("exists but cannot be read: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString tooLarge(std::int64_t size, std::int64_t maxBytes)
{
    return QStringLiteral("is too large: %1 bytes, more than the %2 a settings file may have")
        .arg(size)
        .arg(maxBytes);
}

// Reads at most limit bytes from fd, into a buffer sized for expected bytes and one more (so
// that the end is seen without growing it), grown only when the file turns out longer; false
// with errno set when a read fails.
bool readUpTo(int fd, std::int64_t expected, std::int64_t limit, QByteArray &bytes)
{
    // Reserved first: a plain resize would leave room for twice as much.
    const auto sizeTo = [&bytes](std::int64_t size) {
        bytes.reserve(qsizetype(size));
        bytes.resize(qsizetype(size));
    };
    sizeTo(std::min(std::max<std::int64_t>(expected, 0) + 1, limit));
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= limit)
                break;
            sizeTo(std::min<std::int64_t>(std::int64_t(got) * 2, limit));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

// Opens path for reading without waiting on it and without making it the controlling terminal.
int openForReading(const QString &path)
{
    return ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// The bytes of the open regular file fd, or the reason they cannot be used.
void readOpenFile(int fd, std::int64_t maxBytes, IniFileRead &result)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        result.problem = cannotRead(errno);
        return;
    }
    result.stamp = stampOf(info);
    if (!S_ISREG(info.st_mode)) {
        result.problem = notRegular(info.st_mode);
        return;
    }
    if (info.st_size > maxBytes) {
        result.problem = tooLarge(info.st_size, maxBytes);
        return;
    }
    QByteArray bytes;
    if (!readUpTo(fd, info.st_size, maxBytes + 1, bytes)) {
        result.problem = cannotRead(errno);
        return;
    }
    if (bytes.size() > maxBytes) {
        result.problem = tooLarge(bytes.size(), maxBytes);
        return;
    }
    struct stat after;
    result.changedWhileRead = ::fstat(fd, &after) != 0 || stampOf(after) != result.stamp;
    result.bytes = std::move(bytes);
}
} // namespace

IniFileStamp iniFileStamp(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampOf(info);
}

IniFileRead readIniFile(const QString &path, std::int64_t maxBytes)
{
    IniFileRead result;
    // Looked at before it is opened: opening some devices already does something.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        result.problem = cannotRead(errno);
        return result;
    }
    result.stamp = stampOf(info);
    if (!S_ISREG(info.st_mode)) {
        result.problem = notRegular(info.st_mode);
        return result;
    }
    const int fd = openForReading(path);
    if (fd < 0) {
        result.problem = cannotRead(errno);
        return result;
    }
    readOpenFile(fd, maxBytes, result);
    ::close(fd);
    return result;
}

bool iniFileIsBeingWritten(const QString &path)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return false;
    struct stat info;
    bool writing = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // A read lease is refused with EAGAIN while the file is open for writing. Should a writer
        // open the file in the moment the lease is held, the kernel tells the holder by a signal:
        // SIGURG, ignored unless handled, instead of SIGIO, which would end the process.
        ::fcntl(fd, F_SETSIG, SIGURG);
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
        else
            writing = errno == EAGAIN;
    }
    ::close(fd);
    return writing;
}
