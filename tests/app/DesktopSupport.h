// What the desktop tests need around the real pelox program: a virtual X server (Xvfb) for Qt's
// xcb platform, a StatusNotifierWatcher test double on a private session bus (with it there, Qt
// puts its tray icon on the bus as a StatusNotifierItem, its menu as com.canonical.dbusmenu), a
// reader of that item's menu, and pelox run in the background with its command line.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// An Xvfb of the test's own, on the first free display; it ends with the object.
class VirtualDisplay
{
public:
    bool start();
    ~VirtualDisplay();
    QString display() const { return m_display; } // ":N"

private:
    QProcess m_server;
    QString m_display;
};

// org.kde.StatusNotifierWatcher at /StatusNotifierWatcher: a host is registered, and every item
// that registers is noted.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Owns the watcher's name on the bus at address; false when it could not.
    bool start(const QString &address);
    ~StatusNotifierWatcher() override;

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
    QDBusConnection connection() const { return m_connection; }

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

signals:
    void StatusNotifierItemRegistered(const QString &service);

private:
    QDBusConnection m_connection { QString() };
    QString m_name;
    QStringList m_items;
};

// The labels of the top entries of the menu of the item at service (their dbusmenu ids in ids),
// read through connection; empty when it cannot be read.
QStringList trayMenuLabels(
    const QDBusConnection &connection, const QString &service, QList<int> *ids = nullptr);
// Clicks the entry of that label in the item's menu; false when there is none.
bool clickTrayMenuEntry(
    const QDBusConnection &connection, const QString &service, const QString &label);
// The item's tool tip: its title, then its text where it has one, a line each.
QString trayToolTipOf(const QDBusConnection &connection, const QString &service);
// What a click on the icon sends the item.
bool activateTrayItem(const QDBusConnection &connection, const QString &service);
