// The tray icon and its menu. Closing the window while the icon is there must not end Pelox, so
// the application stops quitting on its last window; Quit asks main's event loop to end, which
// then ends Pelox as closing the window did (the worker stops, the port closes).
#include "TrayIcon.h"

#include "TrayPresence.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
// The icon's sizes built into the program (cmake/PeloxIcon.cmake).
const int IconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };
constexpr int MessageMs = 5000;
} // namespace

QIcon peloxIcon()
{
    QIcon icon;
    for (int size : IconSizes)
        icon.addFile(QStringLiteral(":/icons/pelox-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString trayToolTip(const QString &player, const QString &title)
{
    QStringList lines { QStringLiteral("Pelox") };
    for (const QString &line : { player, title }) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

bool TrayIcon::available()
{
    return desktopHasTray();
}

TrayIcon::TrayIcon(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    QApplication::setQuitOnLastWindowClosed(false);

    m_menu = new QMenu();
    m_showHide = m_menu->addAction(QString());
    connect(m_showHide, &QAction::triggered, this, &TrayIcon::toggleWindow);
    connect(m_menu->addAction(tr("Réglages…")), &QAction::triggered, this,
        &TrayIcon::settingsRequested);
    connect(m_menu->addAction(tr("À propos de Pelox")), &QAction::triggered, this,
        &TrayIcon::aboutRequested);
    connect(m_menu->addAction(tr("Quitter")), &QAction::triggered, this, &TrayIcon::quitRequested);

    m_icon = new QSystemTrayIcon(peloxIcon(), this);
    m_icon->setContextMenu(m_menu);
    m_icon->setToolTip(trayToolTip(m_player, m_title));
    connect(
        m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger)
                toggleWindow();
        });

    window->installEventFilter(this);
    // Esc in the window's dialog hides it through reject(), without a close event.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        connect(dialog, &QDialog::rejected, this, &TrayIcon::closedByUser);
    followWindow(window->isVisible());
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    delete m_menu; // a QMenu has no QObject parent here: the tray holds it only by pointer
}

void TrayIcon::setPlayer(const QString &player)
{
    if (m_player == player)
        return;
    m_player = player;
    m_icon->setToolTip(trayToolTip(m_player, m_title));
}

void TrayIcon::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    m_icon->setToolTip(trayToolTip(m_player, m_title));
}

void TrayIcon::showWindow()
{
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void TrayIcon::toggleWindow()
{
    if (m_window->isVisible())
        m_window->hide();
    else
        showWindow();
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            // Sent while the window's visibility is still changing: the event says where it goes.
            followWindow(event->type() == QEvent::Show);
            break;
        case QEvent::Close:
            closedByUser();
            break;
        default:
            break;
        }
    }
    return false;
}

void TrayIcon::followWindow(bool visible)
{
    m_showHide->setText(visible ? tr("Masquer Pelox") : tr("Afficher Pelox"));
}

void TrayIcon::closedByUser()
{
    if (m_told)
        return;
    m_told = true;
    m_icon->showMessage(QStringLiteral("Pelox"),
        tr("Pelox continue de tourner ici : un clic sur l'icône rouvre sa fenêtre, et son menu "
           "a Quitter."),
        QSystemTrayIcon::Information, MessageMs);
}
