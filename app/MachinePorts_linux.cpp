// MachinePorts on Linux: the names under /dev, and EBUSY / EWOULDBLOCK (TIOCEXCL, flock) as a
// port held by another program.
#include "MachinePorts.h"

#include <QDir>

#include <cerrno>

namespace {
// The entries of folder matching the filters, as full paths, in natural order (ttyS2 before
// ttyS10).
QStringList entries(const QString &folder, const QStringList &filters)
{
    QDir dir(folder);
    QStringList names
        = dir.entryList(filters, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    sortByNumber(names);
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}
} // namespace

QStringList machineSerialPorts()
{
    QStringList ports = entries(QStringLiteral("/dev/serial/by-id"), { QStringLiteral("*") });
    for (const char *kind : { "ttyS*", "ttyUSB*", "ttyACM*" })
        ports << entries(QStringLiteral("/dev"), { QString::fromLatin1(kind) });
    return ports;
}

bool portHeldElsewhere(int errorCode)
{
    return errorCode == EBUSY || errorCode == EWOULDBLOCK;
}
