// Sends the invalidation flood: every tick, as many signals as keep the rate since the start.
#include "InvalidationFlood.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {
constexpr int TickMs = 5;
} // namespace

InvalidationFlood::InvalidationFlood(
    const QDBusConnection &connection, Options options, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_options(options)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { burst(); });
}

void InvalidationFlood::start()
{
    if (m_options.perSecond <= 0)
        return;
    // The clock starts after the delay, so afterMs uses up none of forMs and adds no signals to
    // the first burst.
    QTimer::singleShot(m_options.afterMs, this, [this] {
        m_clock.start();
        m_timer.start(TickMs);
    });
}

void InvalidationFlood::burst()
{
    const qint64 elapsed = m_clock.elapsed();
    if (m_options.forMs > 0 && elapsed >= m_options.forMs) {
        m_timer.stop();
        return;
    }
    // Counts from the start, not per tick, so a late tick catches up and fractions are not lost.
    // At 1000 a second, a tick at 5 ms sends 5 signals and one at 12 ms sends 7 more; at 100 a
    // second, the tick at 5 ms sends none.
    const qint64 due = elapsed * m_options.perSecond / 1000;
    for (; m_sent < due; ++m_sent) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap()
               << QStringList { QStringLiteral("Metadata") };
        m_connection.send(signal);
    }
}
