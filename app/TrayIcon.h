// The tray icon: Pelox's icon in the desktop's notification area, where the desktop has one. Its
// menu holds, in this order, one entry that shows or hides the window (its text says which it will
// do, and follows the window however it was shown or hidden), Settings…, About Pelox and Quit; a
// click on the icon shows or hides the window; its tool tip names Pelox, the followed player and
// the title shown. While the tray icon is there, closing the window (its close button or Esc)
// hides it, the first time with a short message from the icon; Quit ends Pelox.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// Pelox's own icon, in the sizes the program carries.
QIcon peloxIcon();

// The tool tip's lines: "Pelox", then the player and the title where known.
QString trayToolTip(const QString &player, const QString &title);

class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // Whether the desktop has a tray to put an icon in.
    static bool available();

    // Puts the icon in the tray for window, and from then on closing window only hides it.
    explicit TrayIcon(QWidget *window, QObject *parent = nullptr);
    ~TrayIcon() override;

    void setPlayer(const QString &player);
    void setTitle(const QString &title);
    // Out of the tray, raised and given the focus.
    void showWindow();
    void toggleWindow();

signals:
    void settingsRequested();
    void aboutRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow(bool visible);
    void closedByUser();

    QWidget *m_window;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_showHide = nullptr;
    QString m_player;
    QString m_title;
    bool m_told = false; // the "keeps running" message was given
};
