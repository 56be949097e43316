// IniFile: what the settings layer asks of the file system about PELOX.INI. The stamp that tells
// one version of the file from another, and a reading that never blocks (a FIFO or a device in
// the file's place), never takes more than a limit, and says why a file cannot be used. CMake
// picks the implementation: POSIX calls on Linux, Qt's file classes on Windows.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What tells one version of the thing at a path from another, links followed: which file it is,
// its kind, its modification time, its size and its access rights. A link pointed elsewhere, a
// file put in its place or a change of rights all give another stamp.
struct IniFileStamp
{
    bool exists = false;
    bool regular = false; // a regular file (not a FIFO, a device or a folder)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    QString target; // where the file system has no inode numbers: the path links lead to
    std::int64_t modifiedNs = 0; // since the epoch
    std::int64_t size = 0;
    std::uint32_t access = 0; // permission bits, as the platform gives them
    std::uint64_t owner = 0; // user and group, where the platform has them

    bool operator==(const IniFileStamp &other) const
    {
        return exists == other.exists && regular == other.regular && device == other.device
            && inode == other.inode && target == other.target && modifiedNs == other.modifiedNs
            && size == other.size && access == other.access && owner == other.owner;
    }
    bool operator!=(const IniFileStamp &other) const { return !(*this == other); }
};

// The stamp of the thing at path now; exists is false when there is nothing there (or only a
// link to nothing).
IniFileStamp iniFileStamp(const QString &path);

struct IniFileRead
{
    IniFileStamp stamp; // of the file as it was read
    QByteArray bytes; // the whole file, when it could be used
    QString problem; // why the file cannot be used ("is not a regular file", ...); empty if it can
    bool changedWhileRead = false; // the file changed during the reading: its bytes are not used
};

// Reads the file at path whole, unless it is not a regular file, cannot be opened (the system's
// reason is given), or is larger than maxBytes; reads at most maxBytes + 1 bytes whatever the
// file's size claims.
IniFileRead readIniFile(const QString &path, std::int64_t maxBytes);

// Whether some program has the file at path open for writing right now, where the platform can
// tell (false where it cannot): such a file may be caught half written.
bool iniFileIsBeingWritten(const QString &path);
