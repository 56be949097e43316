// PELOX.INI through Qt's file classes, where the file system has no FIFOs to block on (Windows):
// the stamp from QFileInfo, with the path links lead to standing in for an inode number; the
// reading through QFile, limited in size. Whether another program is writing the file is not
// asked: Windows' own sharing rules keep most writers exclusive.
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
IniFileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    IniFileStamp stamp;
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.regular = info.isFile();
    stamp.target = info.canonicalFilePath();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.size = info.size();
    stamp.access = std::uint32_t(info.permissions());
    return stamp;
}

QString tooLarge(std::int64_t size, std::int64_t maxBytes)
{
    return QStringLiteral("is too large: %1 bytes, more than the %2 a settings file may have")
        .arg(size)
        .arg(maxBytes);
}
} // namespace

IniFileStamp iniFileStamp(const QString &path)
{
    return stampOf(path);
}

IniFileRead readIniFile(const QString &path, std::int64_t maxBytes)
{
    IniFileRead result;
    result.stamp = stampOf(path);
    if (!result.stamp.exists)
        return result;
    if (!result.stamp.regular) {
        result.problem = QStringLiteral("is not a regular file");
        return result;
    }
    if (result.stamp.size > maxBytes) {
        result.problem = tooLarge(result.stamp.size, maxBytes);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("exists but cannot be read: %1").arg(file.errorString());
        return result;
    }
    // Sized for what the file claims and one more byte, grown only should it turn out longer.
    QByteArray bytes;
    std::int64_t want = std::min(result.stamp.size, maxBytes) + 1;
    for (;;) {
        const QByteArray part = file.read(want - bytes.size());
        bytes += part;
        if (part.isEmpty() || bytes.size() < want || want > maxBytes)
            break;
        want = std::min(want * 2, maxBytes + 1);
    }
    if (bytes.size() > maxBytes) {
        result.problem = tooLarge(bytes.size(), maxBytes);
        return result;
    }
    result.changedWhileRead = stampOf(path) != result.stamp;
    result.bytes = std::move(bytes);
    return result;
}

bool iniFileIsBeingWritten(const QString &)
{
    return false;
}
