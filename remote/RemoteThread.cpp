// RemoteThread: the QThread around LoopEngine. Configuration goes to the engine before start();
// run() runs the engine's loop until stop(); what the engine hands out leaves as signals.
#include "RemoteThread.h"

#include "WindowPlayers.h"

// Runs the engine's loop on a worker thread and turns what the engine reports into Qt signals.
// run() holds m_runLock for the whole loop, so the three state getters and the destructor queue
// behind a loop in progress, while the setters go straight to the engine without that lock.
// Callbacks that carry text build the QString, pass m_handOverLock and emit last.
RemoteThread::RemoteThread(WindowSystem *windowSystem)
    : m_engine(makePlayers(windowSystem), *this)
{
}

RemoteThread::~RemoteThread()
{
    // The flag has to be set before the wait, because wait() blocks until run() returns. For a
    // thread that was never started, wait() returns at once.
    stop();
    wait();
    std::lock_guard<std::mutex> ended(m_runLock);
}

std::int32_t RemoteThread::shownTrack() const
{
    std::lock_guard<std::mutex> ended(m_runLock);
    return m_engine.shownTrack();
}

std::uint8_t RemoteThread::level() const
{
    std::lock_guard<std::mutex> ended(m_runLock);
    return m_engine.level();
}

int RemoteThread::period() const
{
    std::lock_guard<std::mutex> ended(m_runLock);
    return m_engine.period();
}

void RemoteThread::setPeriod(int milliseconds)
{
    m_engine.setPeriod(milliseconds);
}

void RemoteThread::setKeySampleMs(int milliseconds)
{
    m_engine.setKeySampleMs(milliseconds);
}

void RemoteThread::setKeyIdleMs(int milliseconds)
{
    m_engine.setKeyIdleMs(milliseconds);
}

void RemoteThread::attachPort(SerialPort &port)
{
    m_engine.attachPort(port);
}

void RemoteThread::setClock(LocalClock *clock)
{
    m_engine.setClock(clock);
}

void RemoteThread::setKeyAliases(const std::vector<KeyAlias> &aliases)
{
    m_engine.setKeyAliases(aliases);
}

void RemoteThread::stop()
{
    m_stopRequested.store(true);
}

void RemoteThread::run()
{
    std::lock_guard<std::mutex> running(m_runLock);
    m_engine.run(m_stopRequested);
}

void RemoteThread::handOver() const
{
    // The lock guards no data: it is taken and released at once, and only the order it gives
    // between the two threads counts.
    std::lock_guard<std::mutex> passed(m_handOverLock);
}

void RemoteThread::titleText(const std::string &title)
{
    // The conversion comes before handOver(), so the new string's buffer is fully written when the
    // lock is released.
    const QString text = QString::fromStdString(title);
    handOver();
    emit titleTextChanged(text);
}

void RemoteThread::statusText(const std::string &status)
{
    const QString text = QString::fromStdString(status);
    handOver();
    emit statusTextChanged(text);
}

void RemoteThread::playerVolume(int volume)
{
    // A plain int travels by value and shares no buffer, so this signal needs no handOver().
    emit playerVolumeChanged(volume);
}

void RemoteThread::playerName(const std::string &name)
{
    const QString text = QString::fromStdString(name);
    handOver();
    emit playerNameChanged(text);
}

void RemoteThread::toggleVisibility()
{
    emit visibilityToggleRequested();
}

void RemoteThread::usePort(const QByteArray &port)
{
    m_engine.usePort(port.toStdString());
}

void RemoteThread::portLost(const std::string &port, const std::string &reason)
{
    // Port name and reason are decoded in the system's local encoding, unlike the title, status
    // and player name, which are UTF-8.
    const QString name = QString::fromLocal8Bit(port.c_str());
    const QString why = QString::fromLocal8Bit(reason.c_str());
    handOver();
    emit lineLost(name, why);
}

void RemoteThread::portRestored(const std::string &port)
{
    const QString name = QString::fromLocal8Bit(port.c_str());
    handOver();
    emit lineRestored(name);
}
