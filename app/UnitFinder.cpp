// UnitFinder: the search's thread and the one question a port is asked.
#include "UnitFinder.h"

#include "DisplayUnit.h"
#include "MachinePorts.h"
#include "SerialNative.h"
#include "SerialPort.h"
#include "ThreadStart.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <cstdint>

namespace {
constexpr std::uint32_t BaudRate = 57600;
constexpr std::uint32_t ReadTimeoutConstantMs = 100;
// One request, sent once: a foreign device gets a single frame.
constexpr int Attempts = 1;
constexpr int Sensor = 0;
} // namespace

bool UnitFinder::samePort(const QString &a, const QString &b)
{
    // An empty name stands for no port, so with an empty portInUse a search skips nothing.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto device = [](const QString &name) {
        const QString path = QString::fromLocal8Bit(
            serial_native::devicePath(QFile::encodeName(name).constData()).c_str());
        // canonicalFilePath follows links but is empty for a path that does not exist; falling
        // back to the path itself keeps two missing devices from comparing equal as two empty
        // strings.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? path : canonical;
    };
    return a.compare(b, Qt::CaseInsensitive) == 0 || device(a) == device(b);
}

UnitFinder::UnitFinder(QObject *parent)
    : QObject(parent)
{
}

UnitFinder::~UnitFinder()
{
    // Set before the wait: the loop reads it ahead of each port, so the wait lasts for the port
    // being asked at most, not for the rest of the list.
    m_stop = true;
    if (m_thread)
        m_thread->wait();
    delete m_thread;
}

void UnitFinder::handOver() const
{
    // Taking and releasing the lock is the whole effect; it guards no data.
    std::lock_guard<std::mutex> passed(m_handOverLock);
}

bool UnitFinder::running() const
{
    return m_running.load();
}

UnitFinder::Answer UnitFinder::ask(const QByteArray &port, QString *detail)
{
    SerialPort serial;
    if (serial.open(port.constData(), BaudRate, true, ReadTimeoutConstantMs) != 1) {
        if (detail)
            *detail = QString::fromLocal8Bit(serial.errorText().c_str());
        return portHeldElsewhere(serial.errorCode()) ? Answer::Held : Answer::Unavailable;
    }
    DisplayUnit unit(serial, DisplayUnit::Quiet::Binding);
    std::int8_t temperature = 0;
    const bool answered = unit.readTemperature(temperature, Sensor, Attempts);
    // Closed before the answer is returned, so whoever receives Unit can open the port at once.
    serial.close();
    if (detail)
        *detail = answered ? QStringLiteral("%1 °C").arg(int(temperature)) : QString();
    return answered ? Answer::Unit : Answer::Silent;
}

bool UnitFinder::start(const QStringList &ports, const QString &portInUse)
{
    // The exchange tests and claims in one step. The claim lasts until the queued call below
    // clears it, not merely until the thread's loop ends.
    if (m_running.exchange(true))
        return false;
    // The previous thread posted its last call before returning, so it may still be ending here; a
    // QThread must not be deleted while it runs.
    if (m_thread)
        m_thread->wait();
    delete m_thread;
    m_stop = false;
    m_thread = QThread::create([this, ports, portInUse] {
        for (const QString &port : ports) {
            if (m_stop.load())
                break;
            QString detail;
            // The comparison comes first, so the port in use is never opened; its detail stays
            // empty.
            const Answer answer
                = samePort(port, portInUse) ? Answer::InUse : ask(QFile::encodeName(port), &detail);
            handOver();
            QMetaObject::invokeMethod(
                this,
                [this, port, answer, detail] {
                    handOver();
                    emit answered(port, answer, detail);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the signal, so that a slot on finished can start the next search
                // directly.
                m_running = false;
                emit finished();
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("pelox-find-unit"));
    startThreadOrEnd(*m_thread, "the unit search thread");
    return true;
}
