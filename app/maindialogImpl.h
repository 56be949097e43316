// maindialogImpl: the main window's behaviour. Its constructor performs the start-up (a player must
// be running and the serial port must open, else a fatal message ends the process; started to
// wait for a player, it waits instead of refusing and starts once one appears), starts the
// RemoteThread, and feeds the two labels from the worker's signals. The six slots command the
// window's own music player (and Update Info the Media Player) through the player interface;
// Play and Update Info also talk to the display unit.
// Once a second the window looks again for the player, whose volume the slider then shows, and
// for a unit that has stopped answering, which its text view then tells.
#pragma once

#include "maindialogBase.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class ElidedTitle;
class PacedStatus;
class QTimer;
class RemoteThread;
class SerialPort;
class SettingsDialog;
class TextViewNotices;
class Player;
class PlayerSet;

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
    // The name of the port the worker has open (as PELOX.INI gives it); empty before it has one.
    QString portInUse() const;
    // The settings dialog, not modal, for the port in use.
    void openSettings();
    // Called with the title label's every new text (the display title of the followed player).
    // A plain call, not a signal: the window's meta-object keeps the original's six slots alone.
    void setTitleWatcher(std::function<void(const QString &)> watcher)
    {
        m_titleWatcher = std::move(watcher);
    }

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
    void openPortOrEnd();
    // Each tick of m_watch: the wait for a player, then the player's volume and the unit.
    void watch();
    void showPlayerVolume();
    void watchPlayer();
    void watchUnit();

    // Applied on the GUI thread, in the order the worker emitted them.
    void showTitle(const QString &title);
    void showStatus(const QString &status);
    void showLoopVolume(int volume);
    void toggleVisibility();
    // The lost-link notice in the text view, and its removal once the port is back.
    void showLineLost(const QString &port, const QString &reason);
    void showLineRestored();
    void showSettingsRefused(const QStringList &messages);
    void showSettingsFileProblem();

    Player &music();

    std::unique_ptr<PlayerSet> m_players; // the window's own, looked for once a second
    std::int32_t m_volume = 127; // the slider's: the player's, the loop's or the slider's last
    std::int32_t m_playerVolume = 127; // the window's player's own, as last seen
    ElidedTitle *m_title = nullptr;
    PacedStatus *m_status = nullptr;
    RemoteThread *m_worker = nullptr;
    SerialPort *m_port = nullptr;
    TextViewNotices *m_notices = nullptr;
    QTimer *m_watch = nullptr;
    bool m_started = false; // the port is open and the worker runs
    bool m_showingPlayerVolume = false; // the slider moves to the player's volume: send nothing
    bool m_lineLost = false; // between the worker's lineLost and lineRestored
    QString m_portPath; // the device the port's name stands for
    std::function<void(const QString &)> m_titleWatcher;
    QString m_settingsProblem; // the settings file's problem shown, if any
    QPointer<SettingsDialog> m_settings; // the settings dialog while it is open
};
