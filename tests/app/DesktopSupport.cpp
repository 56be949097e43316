// The virtual display, the StatusNotifierWatcher double and the tray item's menu reader of the
// desktop tests.
#include "DesktopSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace {
// Gives the desktop tests a screen and a tray to work with: it starts an Xvfb server, stands in
// for the tray's watcher on a bus, and acts on the program's tray item over D-Bus as a panel
// would. To click an entry, the item is asked for its menu's path, the menu for its layout, and
// the label found there is turned into the id that the click event needs. Each method call blocks
// for up to five seconds, and a failed one shows as an empty result or false.
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");

struct MenuNode
{
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// One (ia{sv}av) layout node and its children.
MenuNode readNode(const QDBusArgument &argument)
{
    // The reads must follow the wire order, id, properties, then children, and each begin needs
    // its matching end, since the argument is a cursor that only moves forward.
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Each child is wrapped in a variant of its own, so it is unwrapped into a separate
        // argument and read by the same function, down to entries without children.
        node.children << readNode(qvariant_cast<QDBusArgument>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

QString menuPath(const QDBusConnection &connection, const QString &service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, ItemPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << ItemInterface << QStringLiteral("Menu");
    const QDBusMessage reply = connection.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get returns its value inside a variant, which has to be opened before the object path can be
    // taken out.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    return qvariant_cast<QDBusObjectPath>(value).path();
}
} // namespace

bool VirtualDisplay::start()
{
    // -displayfd: the server picks a free display and writes its number on that descriptor.
    m_server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") });
    if (!m_server.waitForStarted(5000))
        return false;
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    // The number may arrive in pieces, so reading goes on until the newline that ends it. The
    // output "99" plus newline becomes the display name ":99".
    while (!out.contains('\n') && !deadline.hasExpired() && m_server.waitForReadyRead(500))
        out += m_server.readAllStandardOutput();
    if (!out.contains('\n'))
        return false;
    m_display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    return true;
}

VirtualDisplay::~VirtualDisplay()
{
    // Asking the server to end and waiting lets it clean up after itself, where QProcess's own
    // destructor would kill it.
    m_server.terminate();
    m_server.waitForFinished(5000);
}

bool StatusNotifierWatcher::start(const QString &address)
{
    static int count = 0;
    // connectToBus() returns the existing connection when a name is already in use, so the counter
    // gives each start a name, and thus a connection, of its own.
    m_name = QStringLiteral("pelox-test-watcher-%1").arg(++count);
    m_connection = QDBusConnection::connectToBus(address, m_name);
    // The object is registered before the service name is claimed, so a program that sees the name
    // appear finds the object already there.
    return m_connection.isConnected()
        && m_connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                | QDBusConnection::ExportAllSignals)
        && m_connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    m_items << service;
    emit StatusNotifierItemRegistered(service);
}

// Hosts are not recorded; the empty slot exists so that the call is answered instead of failing as
// an unknown method.
void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString &) { }

// Lists the top-level entries only. Hidden entries are left out of both labels and ids, so the
// same index refers to the same entry in both lists. Ids are appended, so the caller should pass
// an empty list.
QStringList trayMenuLabels(
    const QDBusConnection &connection, const QString &service, QList<int> *ids)
{
    const QString path = menuPath(connection, service);
    if (path.isEmpty())
        return {};
    QDBusMessage layout
        = QDBusMessage::createMethodCall(service, path, MenuInterface, QStringLiteral("GetLayout"));
    // Parent 0 is the menu's root, depth -1 asks for all levels, and an empty name list asks for
    // all properties.
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = connection.call(layout, QDBus::Block, 5000);
    // The reply holds a revision number first and the layout second, hence the need for two
    // arguments.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    const MenuNode root = readNode(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
    QStringList labels;
    for (const MenuNode &entry : root.children) {
        // An entry that sends no "visible" property counts as visible, which is the protocol's
        // default.
        if (!entry.properties.value(QStringLiteral("visible"), true).toBool())
            continue;
        labels << entry.properties.value(QStringLiteral("label")).toString();
        if (ids)
            *ids << entry.id;
    }
    return labels;
}

bool clickTrayMenuEntry(
    const QDBusConnection &connection, const QString &service, const QString &label)
{
    QList<int> ids;
    const int at = int(trayMenuLabels(connection, service, &ids).indexOf(label));
    if (at < 0)
        return false;
    QDBusMessage event = QDBusMessage::createMethodCall(
        service, menuPath(connection, service), MenuInterface, QStringLiteral("Event"));
    // The types must match the method's signature of int, string, variant and unsigned int: the
    // data goes in as an explicit variant, and the timestamp is 0u because a plain 0 would be sent
    // as a signed int.
    event << ids.at(at) << QStringLiteral("clicked")
          << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    // True means that the item answered the call, not that the entry's action has finished.
    return connection.call(event, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QString trayToolTipOf(const QDBusConnection &connection, const QString &service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, ItemPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << ItemInterface << QStringLiteral("ToolTip");
    const QDBusMessage reply = connection.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // (s icon name, a(iiay) pictures, s title, s text)
    const QDBusArgument tip = qvariant_cast<QDBusArgument>(
        qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant());
    QString icon, title, text;
    tip.beginStructure();
    tip >> icon;
    // The pictures are not used but must be read through, because title and text come after them
    // in the structure.
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        tip.beginStructure();
        tip >> width >> height >> bytes;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return text.isEmpty() ? title : title + QLatin1Char('\n') + text;
}

bool activateTrayItem(const QDBusConnection &connection, const QString &service)
{
    QDBusMessage activate = QDBusMessage::createMethodCall(
        service, ItemPath, ItemInterface, QStringLiteral("Activate"));
    // The two zeros are the x and y screen position that Activate expects.
    activate << 0 << 0;
    return connection.call(activate, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
