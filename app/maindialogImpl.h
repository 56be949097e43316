// maindialogImpl: the main window's behaviour. Its constructor performs the start-up (Winamp must
// be running and the serial port must open, else a fatal message ends the process; started to
// wait for a player, it waits instead of refusing and starts once one appears), starts the
// RemoteThread, and feeds the two labels from the worker's signals. The six slots command Winamp
// through the window's own WinampControl; Play and Update Info also talk to the display unit.
// Once a second the window looks again for the player, whose volume the slider then shows, and
// for a unit that has stopped answering, which its text view then tells.
#pragma once

#include "maindialogBase.h"

class ElidedTitle;
class QTimer;
class RemoteThread;
class SerialPort;
class TextViewNotices;
class WinampControl;

// What the start-up does when no player is running.
enum class PlayerAbsence { Refuse, Wait };

class maindialogImpl : public maindialogBase
{
    Q_OBJECT

public:
    explicit maindialogImpl(QWidget *parent = nullptr, const char *name = nullptr,
        bool modal = false, Qt::WindowFlags fl = {}, PlayerAbsence absence = PlayerAbsence::Refuse);
    // Only asks the worker to stop; the worker, the port and the controller stay alive.
    ~maindialogImpl() override;

    // The worker, which outlives the window: main lets its last cycle end before the process does.
    RemoteThread *worker() const { return m_worker; }

public slots:
    void play_click() override;
    void updateInfo_click() override;
    void previous_click() override;
    void next_click() override;
    void stop_click() override;
    void volume_changed(int value) override;

private:
    // The start-up from the player found on: the slider, the serial port, the worker.
    void startWithPlayer();
    // Each tick of m_watch: the wait for a player, then the player's volume and the unit.
    void watch();
    void showPlayerVolume();
    void watchUnit();

    // Applied on the GUI thread, in the order the worker emitted them.
    void showTitle(const QString &title);
    void showStatus(const QString &status);
    void showLoopVolume(int volume);
    void toggleVisibility();
    // The lost-link notice in the text view, and its removal once the port is back.
    void showLineLost(const QString &port, const QString &reason);
    void showLineRestored();

    WinampControl *m_winamp = nullptr;
    ElidedTitle *m_title = nullptr;
    RemoteThread *m_worker = nullptr;
    SerialPort *m_port = nullptr;
    TextViewNotices *m_notices = nullptr;
    QTimer *m_watch = nullptr;
    bool m_started = false; // the port is open and the worker runs
    bool m_showingPlayerVolume = false; // the slider moves to the player's volume: send nothing
    bool m_lineLost = false; // between the worker's lineLost and lineRestored
    QString m_portPath; // the device the port's name stands for
};
