// The main window's start-up, its six actions and the labels fed by the worker. The start-up runs
// in a fixed order: form, player, slider, serial port, worker (waiting for a player, the last
// three come once the player does). The serial port is shared with the worker; every write and
// exchange takes the port's lock, so the two threads never mix bytes. The otherwise empty text
// view carries the notices: waiting for a player, the port's line lost, the unit silent, the
// settings lines left out.
#include "maindialogImpl.h"

#include "DisplayUnit.h"
#include "ElidedTitle.h"
#include "FatalMessages.h"
#include "KeySampleIni.h"
#include "KeySettings.h"
#include "PacedStatus.h"
#include "PeloxIni.h"
#include "Pictures.h"
#include "RemoteThread.h"
#include "SerialPort.h"
#include "SerialTimeouts.h"
#include "SettingsDialog.h"
#include "SettingsRegistry.h"
#include "SteadyLabel.h"
#include "TextViewNotices.h"
#include "ThreadStart.h"
#include "WindowPlayers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

namespace {
constexpr std::uint32_t BaudRate = 57600;
constexpr int LoopPeriodMs = 400;
// How often the window looks for the player and at the unit's last answer.
constexpr int WatchIntervalMs = 1000;
// A unit that leaves the exchanges asked of it unanswered for this long is reported as silent.
constexpr std::chrono::seconds SilenceLimit { 5 };
constexpr int Attempts = 7;
constexpr const char *PlayText = "PLAY\n\r";

// The port from PELOX.INI ([Serial] Port=...), "COM1" without the file or the key.
QByteArray configuredPortName()
{
    return settingBytes(Setting::SerialPort);
}
// The port once a file just written by the settings dialog has settled (the settings layer
// answers from the previous copy until then), or after a few settling times in any case.
QByteArray settledPortName()
{
    const QDeadlineTimer deadline(4 * PeloxIniSettleMs);
    QByteArray name = configuredPortName();
    while (peloxIniSettling() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        name = configuredPortName();
    }
    return name;
}
} // namespace

maindialogImpl::maindialogImpl(
    QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl, PlayerAbsence absence)
    : maindialogBase(parent, name, modal, fl)
{
    m_notices = new TextViewNotices(TxtEeprom);
    showSettingsFileProblem();
    m_players = makePlayers();
    music().find();
    m_playerVolume = m_volume = music().volume();
    const bool waiting = !music().isFound();
    if (waiting) {
        const std::string reason = music().absenceReason();
        if (absence == PlayerAbsence::Refuse) {
            if (!reason.empty())
                std::fprintf(stderr, "pelox: Winamp not found: %s\n", reason.c_str());
            std::fflush(stderr);
            const QString details
                = playerProblemDetails(QString::fromStdString(reason), currentSettingsFileLine());
            if (askPlayerMissing(details) != FatalChoice::WaitForPlayer)
                endAfterFatal();
        }
        std::fprintf(stderr, "pelox: no player yet%s%s%s; waiting for one\n",
            reason.empty() ? "" : " (", reason.c_str(), reason.empty() ? "" : ")");
        std::fflush(stderr);
        m_notices->show(TextViewNotices::Kind::WaitingForPlayer,
            tr("En attente d'un lecteur : Pelox démarre dès qu'il en voit un."));
    }

    // A long title is elided rather than widening the window. Neither label's size follows each
    // text, so a new text repaints the label alone; the status line widens the window only when it
    // is longer than any before, so that it is always seen whole.
    keepLabelSize(lblTitre, LabelWidth::FromLayout);
    keepLabelSize(lblTime, LabelWidth::WidestShown);
    m_title = new ElidedTitle(lblTitre);
    m_status = new PacedStatus(lblTime);

    m_worker = new RemoteThread();
    if (!waiting)
        startWithPlayer();

    m_watch = new QTimer(this);
    connect(m_watch, &QTimer::timeout, this, &maindialogImpl::watch);
    m_watch->start(WatchIntervalMs);
}

void maindialogImpl::startWithPlayer()
{
    // The slider stands at 127: it moves only for a player's own volume, and sends nothing.
    showPlayerVolume();

    m_port = new SerialPort();
    openPortOrEnd();
    m_portPath = QString::fromLocal8Bit(m_port->devicePath().c_str());

    m_worker->setPeriod(LoopPeriodMs);
    m_worker->setKeySampleMs(configuredKeySampleMs(LoopPeriodMs, stderr));
    m_worker->setKeyIdleMs(configuredKeyIdleMs(stderr));
    m_worker->attachPort(*m_port);
    watchKeySettings(
        *m_worker, this, [this](const QStringList &messages) { showSettingsRefused(messages); });
    // The worker runs on its own thread, so these are queued; once the window is gone Qt drops
    // them. Each slot passes the worker's hand-over lock before it uses what came.
    connect(m_worker, &RemoteThread::titleTextChanged, this, &maindialogImpl::showTitle);
    connect(m_worker, &RemoteThread::statusTextChanged, this, &maindialogImpl::showStatus);
    connect(m_worker, &RemoteThread::playerVolumeChanged, this, &maindialogImpl::showLoopVolume);
    connect(m_worker, &RemoteThread::visibilityToggleRequested, this,
        &maindialogImpl::toggleVisibility);
    connect(m_worker, &RemoteThread::lineLost, this, &maindialogImpl::showLineLost);
    connect(m_worker, &RemoteThread::lineRestored, this, &maindialogImpl::showLineRestored);
    startThreadOrEnd(*m_worker, "the worker thread");
    m_started = true;
}

// Until the port opens: the message with the port, the cause and the settings file; Settings…
// lets the user choose another port and tries again, Close ends the process.
void maindialogImpl::openPortOrEnd()
{
    QByteArray portName = configuredPortName();
    while (
        m_port->open(portName.constData(), BaudRate, true, serial_timeouts::ReadTimeoutConstantMs)
        == -1) {
        // Quoted: the name is taken as written, and may be empty or hold commas and semicolons.
        std::fprintf(stderr, "pelox: cannot open the serial port \"%s\": %s\n",
            portName.constData(), m_port->errorText().c_str());
        std::fflush(stderr);
        const QString details = portProblemDetails(QFile::decodeName(portName),
            QString::fromLocal8Bit(m_port->errorText().c_str()), currentSettingsFileLine());
        if (askPortUnavailable(details) != FatalChoice::Settings)
            endAfterFatal();
        // The port Apply wrote, else whatever the file now says.
        QString applied;
        // No port is in use yet: Find the unit may try them all, the failed one too.
        SettingsDialog settings(QString(), nullptr);
        connect(&settings, &SettingsDialog::portApplied, &settings,
            [&applied](const QString &port) { applied = port; });
        settings.exec();
        portName = applied.isEmpty() ? settledPortName() : QFile::encodeName(applied);
    }
}

QString maindialogImpl::portInUse() const
{
    return m_started ? QFile::decodeName(m_port->portName().c_str()) : QString();
}

void maindialogImpl::openSettings()
{
    // One dialog at a time: asked again, the open one comes to the front.
    if (!m_settings) {
        m_settings = new SettingsDialog(portInUse(), this);
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        if (m_started)
            usePortsApplied(*m_settings, *m_worker);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void maindialogImpl::watch()
{
    showSettingsFileProblem();
    music().find();
    if (!m_started) {
        if (!music().isFound())
            return;
        std::fprintf(stderr, "pelox: a player is there; starting\n");
        std::fflush(stderr);
        m_notices->withdraw(TextViewNotices::Kind::WaitingForPlayer);
        startWithPlayer();
        return;
    }
    showPlayerVolume();
    watchPlayer();
    watchUnit();
}

// Once started, a player that has gone, or the session bus with it, is told in the text view with
// the player's reason (where it gives one), until a player is there again.
void maindialogImpl::watchPlayer()
{
    if (music().isFound()) {
        m_notices->withdraw(TextViewNotices::Kind::PlayerGone);
        return;
    }
    const std::string reason = music().absenceReason();
    if (!reason.empty())
        m_notices->show(TextViewNotices::Kind::PlayerGone,
            tr("Plus de lecteur : %1.").arg(QString::fromStdString(reason)));
}

// The window's player takes its volume when it finds a player (and where the player tells it):
// a change there is the slider's new volume. The slider follows without telling the player
// anything.
void maindialogImpl::showPlayerVolume()
{
    const std::int32_t player = music().volume();
    if (player != m_playerVolume)
        m_playerVolume = m_volume = player;
    if (Slider2->value() == m_volume)
        return;
    m_showingPlayerVolume = true;
    Slider2->setValue(m_volume);
    m_showingPlayerVolume = false;
}

// The loop reads the player's volume every cycle and tells it when it changes: the slider and its
// readout follow it, without telling the player anything.
void maindialogImpl::showLoopVolume(int volume)
{
    m_worker->handOver();
    m_volume = volume;
    showPlayerVolume();
}

// A port that opens with no unit behind it acknowledges nothing: after SilenceLimit of exchanges
// left unanswered the window and stderr say so, once, and the notice goes when the unit answers.
// Only exchanges tried count, so a loop held up or a Pelox that was stopped is no silent unit. A
// lost line has its own notice.
void maindialogImpl::watchUnit()
{
    const bool silent = !m_lineLost && m_port->unansweredFor() >= SilenceLimit;
    const bool shown = m_notices->shown(TextViewNotices::Kind::UnitSilent);
    if (silent && !shown) {
        std::fprintf(stderr,
            "pelox: no answer from the display unit on %s: is it switched on, and is this its "
            "port?\n",
            m_portPath.toLocal8Bit().constData());
        std::fflush(stderr);
        m_notices->show(TextViewNotices::Kind::UnitSilent,
            tr("Pas de réponse de l'afficheur sur %1 : est-il allumé, et est-ce bien son port ?")
                .arg(m_portPath));
    } else if (!silent && shown) {
        m_notices->withdraw(TextViewNotices::Kind::UnitSilent);
    }
}

maindialogImpl::~maindialogImpl()
{
    m_worker->stop();
}

Player &maindialogImpl::music()
{
    return m_players->player(PlayerRole::Music);
}

void maindialogImpl::play_click()
{
    music().perform(PlayerAction::PlayPause);
    // Raw text, no frame: whatever the unit answers is purged by the next exchange. While the
    // window waits for a player there is no port yet.
    if (m_port)
        m_port->write(PlayText, 0);
}

void maindialogImpl::updateInfo_click()
{
    if (m_port) {
        DisplayUnit unit(*m_port); // binding clears the LCD
        unit.putPicture(tvPicture, Attempts);
    }
    m_players->player(PlayerRole::MediaPlayer).perform(PlayerAction::UpdateInfo);
}

void maindialogImpl::previous_click()
{
    music().perform(PlayerAction::Previous);
}

void maindialogImpl::next_click()
{
    music().perform(PlayerAction::Next);
}

void maindialogImpl::stop_click()
{
    music().perform(PlayerAction::Stop);
}

void maindialogImpl::volume_changed(int value)
{
    if (m_showingPlayerVolume)
        return;
    music().setVolume(value);
    m_volume = m_playerVolume = music().volume();
}

void maindialogImpl::showTitle(const QString &title)
{
    m_worker->handOver();
    m_title->setText(title);
    if (m_titleWatcher)
        m_titleWatcher(title);
}

// The status line comes every cycle, its position new each time: a line new only in its position
// is shown at most once a second, any other change at once.
void maindialogImpl::showStatus(const QString &status)
{
    m_worker->handOver();
    m_status->setText(status);
}

void maindialogImpl::toggleVisibility()
{
    if (isHidden())
        show();
    else
        hide();
}

void maindialogImpl::showLineLost(const QString &port, const QString &reason)
{
    m_worker->handOver();
    m_lineLost = true;
    m_notices->withdraw(TextViewNotices::Kind::UnitSilent);
    m_notices->show(TextViewNotices::Kind::LineLost,
        tr("Liaison perdue avec l'afficheur sur %1\n(%2).\n"
           "Nouvel essai chaque seconde.")
            .arg(port, reason));
}

// A settings file that is not used at all (it does not decode, it is too large, ...), as standard
// error says once, for as long as it stays so.
void maindialogImpl::showSettingsFileProblem()
{
    const QString problem = peloxIniProblem();
    if (problem.isEmpty())
        m_notices->withdraw(TextViewNotices::Kind::SettingsFileRefused);
    else if (!m_notices->shown(TextViewNotices::Kind::SettingsFileRefused)
        || m_settingsProblem != problem)
        m_notices->show(TextViewNotices::Kind::SettingsFileRefused, problem);
    m_settingsProblem = problem;
}

// The settings lines left out, as standard error gives them (file, line, reason), until the file
// is read again without them.
void maindialogImpl::showSettingsRefused(const QStringList &messages)
{
    if (messages.isEmpty()) {
        m_notices->withdraw(TextViewNotices::Kind::SettingsRefused);
        return;
    }
    m_notices->show(TextViewNotices::Kind::SettingsRefused,
        tr("Réglages laissés de côté :\n%1").arg(messages.join(QLatin1Char('\n'))));
}

void maindialogImpl::showLineRestored()
{
    m_lineLost = false;
    m_notices->withdraw(TextViewNotices::Kind::LineLost);
}
