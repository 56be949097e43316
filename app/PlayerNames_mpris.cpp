// PlayerNames on Linux: the session bus's names that start with org.mpris.MediaPlayer2., asked
// with a time limit so that a stalled bus costs the dialog a moment at most.
#include "PlayerNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString Prefix = QStringLiteral("org.mpris.MediaPlayer2.");
constexpr int TimeoutMs = 1000;
} // namespace

bool playersAreNamed()
{
    return true;
}

QStringList playerNames()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("ListNames"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QStringList names;
    for (const QString &name : reply.arguments().constFirst().toStringList())
        if (name.startsWith(Prefix) && name.size() > Prefix.size())
            // "vlc.instance4711" changes at every start; "vlc" names it for good.
            names << name.mid(Prefix.size()).section(QStringLiteral(".instance"), 0, 0);
    names.sort();
    names.removeDuplicates();
    return names;
}
