// UnitFinder: asks each serial port of a list, in turn, whether a display unit answers there, on
// a thread of its own so that the window stays live while ports time out. Each port is opened at
// 57600 with the normal per-byte time-outs and sent one temperature read, the most harmless
// request there is, and nothing else (the LCD is not even cleared); the port is then closed. A
// port another program holds cannot be opened, so nothing is written to it; it is reported as
// held. The port in use is never touched.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QThread;

#include <atomic>
#include <mutex>

class UnitFinder : public QObject
{
    Q_OBJECT

public:
    enum class Answer {
        Unit, // a valid acknowledgement and reply: a display unit is there
        Silent, // opened, but no valid answer
        Held, // another program holds it
        Unavailable, // cannot be opened (missing, refused, not a serial port)
        InUse, // Pelox's own port, not asked
    };
    Q_ENUM(Answer)

    explicit UnitFinder(QObject *parent = nullptr);
    // Waits for a search in progress to end (it ends after the port being asked).
    ~UnitFinder() override;

    // Starts asking ports in order, skipping portInUse; one search at a time (false while one
    // runs). Results come as answered signals on this object's thread, then finished.
    bool start(const QStringList &ports, const QString &portInUse);
    bool running() const;

    // Whether two names stand for one port (the same name, or the same device behind links).
    static bool samePort(const QString &a, const QString &b);
    // One port asked, on the calling thread.
    static Answer ask(const QByteArray &port, QString *detail = nullptr);

signals:
    void answered(const QString &port, UnitFinder::Answer answer, const QString &detail);
    void finished();

private:
    // Passed by the search thread before it posts an answer and by this object's thread before
    // it uses one: the answers cross in Qt's event queue, whose lock the thread checkers do not
    // see, so the order is stated with one of our own too.
    void handOver() const;

    QThread *m_thread = nullptr; // "pelox-find-unit", for one search
    mutable std::mutex m_handOverLock;
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_stop { false };
};
