// The main window's start-up, its six actions and the labels fed by the worker. The start-up runs
// in a fixed order: form, Winamp, slider, serial port, worker. The serial port is shared with the
// worker; every write and exchange takes the port's lock, so the two threads never mix bytes.
// While the worker has lost the port's line, the otherwise empty text view says so.
#include "maindialogImpl.h"

#include "DisplayUnit.h"
#include "ElidedTitle.h"
#include "FatalMessages.h"
#include "KeySampleIni.h"
#include "KeySettings.h"
#include "PeloxIni.h"
#include "Pictures.h"
#include "RemoteThread.h"
#include "SerialPort.h"
#include "WinampControl.h"
#include "WindowSystem.h"

#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTextBrowser>

#include <cstdio>
#include <string>

namespace {
constexpr std::uint32_t BaudRate = 57600;
constexpr std::uint32_t ReadTimeoutConstantMs = 100;
constexpr int LoopPeriodMs = 400;
constexpr int StartVolume = 127;
constexpr int Attempts = 7;
constexpr const char *PlayText = "PLAY\n\r";
// The older media player's window, whatever its title, and the command Update Info sends it.
constexpr const char *MediaPlayer2Class = "Media Player 2";
constexpr std::uintptr_t MediaPlayer2Command = 0x10C84;

// The port from PELOX.INI ([Serial] Port=...), "COM1" without the file or the key.
QByteArray configuredPortName()
{
    return QFile::encodeName(
        peloxSetting(QStringLiteral("Serial/Port"), QStringLiteral("COM1")).toString());
}
} // namespace

maindialogImpl::maindialogImpl(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : maindialogBase(parent, name, modal, fl)
{
    m_winamp = new WinampControl();
    if (!m_winamp->isFound()) {
        const std::string reason = defaultWindowSystem().absenceReason();
        if (!reason.empty())
            std::fprintf(stderr, "pelox: Winamp not found: %s\n", reason.c_str());
        std::fflush(stderr);
        fatalWinampMissing();
    }

    // A long title is elided rather than widening the window.
    m_title = new ElidedTitle(lblTitre);

    // The slider already stands at this value: no change notification, Winamp is left alone.
    Slider2->setValue(StartVolume);

    m_port = new SerialPort();
    const QByteArray portName = configuredPortName();
    if (m_port->open(portName.constData(), BaudRate, true, ReadTimeoutConstantMs) == -1) {
        // Quoted: the name is taken as written, and may be empty or hold commas and semicolons.
        std::fprintf(stderr, "pelox: cannot open the serial port \"%s\": %s\n",
            portName.constData(), m_port->errorText().c_str());
        std::fflush(stderr);
        fatalPortUnavailable();
    }

    m_worker = new RemoteThread(this);
    m_worker->setPeriod(LoopPeriodMs);
    m_worker->setKeySampleMs(configuredKeySampleMs(LoopPeriodMs, stderr));
    m_worker->attachPort(*m_port);
    watchKeySettings(*m_worker, this);
    // The worker runs on its own thread, so these are queued; once the window is gone Qt drops
    // them.
    connect(m_worker, &RemoteThread::titleTextChanged, this, &maindialogImpl::showTitle);
    connect(m_worker, &RemoteThread::statusTextChanged, this, &maindialogImpl::showStatus);
    connect(m_worker, &RemoteThread::visibilityToggleRequested, this,
        &maindialogImpl::toggleVisibility);
    connect(m_worker, &RemoteThread::lineLost, this, &maindialogImpl::showLineLost);
    connect(m_worker, &RemoteThread::lineRestored, this, &maindialogImpl::showLineRestored);
    m_worker->start();
}

maindialogImpl::~maindialogImpl()
{
    m_worker->stop();
}

void maindialogImpl::play_click()
{
    m_winamp->playPause();
    // Raw text, no frame: whatever the unit answers is purged by the next exchange.
    m_port->write(PlayText, 0);
}

void maindialogImpl::updateInfo_click()
{
    DisplayUnit unit(*m_port); // binding clears the LCD
    unit.putPicture(tvPicture, Attempts);
    WindowSystem &windows = defaultWindowSystem();
    if (const WindowHandle player = windows.findWindow(MediaPlayer2Class, nullptr))
        windows.sendMessage(player, WM_COMMAND_MESSAGE, MediaPlayer2Command, 0);
}

void maindialogImpl::previous_click()
{
    m_winamp->previous();
}

void maindialogImpl::next_click()
{
    m_winamp->next();
}

void maindialogImpl::stop_click()
{
    m_winamp->stop();
}

void maindialogImpl::volume_changed(int value)
{
    m_winamp->setVolume(value);
}

void maindialogImpl::showTitle(const QString &title)
{
    m_title->setText(title);
}

void maindialogImpl::showStatus(const QString &status)
{
    lblTime->setText(status);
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
    TxtEeprom->setPlainText(tr("Liaison perdue avec l'afficheur sur %1\n(%2).\n"
                               "Nouvel essai chaque seconde.")
                                .arg(port, reason));
}

void maindialogImpl::showLineRestored()
{
    TxtEeprom->clear();
}
