// maindialogImpl: the main window's behaviour. Its constructor performs the start-up (Winamp must
// be running and the serial port must open, else a fatal message ends the process), starts the
// RemoteThread, and feeds the two labels from the worker's signals. The six slots command Winamp
// through the window's own WinampControl; Play and Update Info also talk to the display unit.
#pragma once

#include "maindialogBase.h"

class ElidedTitle;
class RemoteThread;
class SerialPort;
class WinampControl;

class maindialogImpl : public maindialogBase
{
    Q_OBJECT

public:
    explicit maindialogImpl(QWidget *parent = nullptr, const char *name = nullptr,
        bool modal = false, Qt::WindowFlags fl = {});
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
    // Applied on the GUI thread, in the order the worker emitted them.
    void showTitle(const QString &title);
    void showStatus(const QString &status);
    void toggleVisibility();
    // The lost-link notice in the text view, and its removal once the port is back.
    void showLineLost(const QString &port, const QString &reason);
    void showLineRestored();

    WinampControl *m_winamp = nullptr;
    ElidedTitle *m_title = nullptr;
    RemoteThread *m_worker = nullptr;
    SerialPort *m_port = nullptr;
};
