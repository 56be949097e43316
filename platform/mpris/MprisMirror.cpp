// The player mirror: its receiver thread (signals in, the listing, the reads of stale players,
// the periodic full reads, the watch on the bus) and the locked copy the window system reads.
#include "MprisMirror.h"

#include "PlayerNumbers.h"
#include "StaleReads.h"
#include "ThreadStart.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <set>

namespace {
// The D-Bus signals the mirror follows: interface, member and the receiver's slot.
struct SignalRow
{
    const char *interface;
    const char *member;
    const char *slot;
};
const SignalRow Signals[] = {
    { MprisBus::PropertiesInterface, "PropertiesChanged", SLOT(propertiesChanged(QDBusMessage)) },
    { MprisBus::PlayerInterface, "Seeked", SLOT(seeked(QDBusMessage)) },
    { MprisBus::TrackListInterface, "TrackListReplaced", SLOT(trackListReplaced(QDBusMessage)) },
    { MprisBus::TrackListInterface, "TrackAdded", SLOT(trackAdded(QDBusMessage)) },
    { MprisBus::TrackListInterface, "TrackRemoved", SLOT(trackRemoved(QDBusMessage)) },
};

// The bus daemon answers at once; this is only a bound for a machine under load.
constexpr std::chrono::milliseconds ListLimit { 1000 };

QVariant argument(const QDBusMessage &message, int index)
{
    const QList<QVariant> args = message.arguments();
    return index < args.size() ? MprisBus::unwrap(args[index]) : QVariant();
}
} // namespace

// Lives on the mirror's thread: every slot runs there, in the order the events arrived. It never
// waits on the bus: each read is started, and its answer applied when it comes.
class MirrorReceiver : public QObject
{
    Q_OBJECT
public:
    explicit MirrorReceiver(MprisMirror &mirror)
        : m_mirror(mirror)
        , m_bus(mirror.m_bus)
        , m_stale(mirror.m_options.readInterval)
    {
    }

public slots:
    void start()
    {
        // Precise: each player is read at most, and at least, every period.
        auto *refresh = new QTimer(this);
        refresh->setTimerType(Qt::PreciseTimer);
        connect(refresh, &QTimer::timeout, this, &MirrorReceiver::refreshAll);
        refresh->start(int(m_mirror.m_options.refreshPeriod.count()));
        attach();
    }

    void propertiesChanged(const QDBusMessage &message)
    {
        const QString interface = argument(message, 0).toString();
        const QVariantMap changed = argument(message, 1).toMap();
        const QStringList invalidated = argument(message, 2).toStringList();
        const QString owner = message.service();
        bool readAgain = false;
        if (interface == QLatin1String(MprisBus::PlayerInterface)) {
            m_mirror.forEachOf(owner, [&](PlayerState &p, PlayerState::Clock::time_point now) {
                p.applyPlayer(changed, now);
            });
            // A player that only says a property changed is asked for its new value.
            readAgain = !invalidated.isEmpty();
        } else if (interface == QLatin1String(MprisBus::RootInterface)) {
            m_mirror.forEachOf(owner,
                [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyRoot(changed); });
            readAgain = changed.value(QStringLiteral("HasTrackList")).toBool();
        } else if (interface == QLatin1String(MprisBus::TrackListInterface)) {
            // Tracks is announced as invalidated, without its value.
            if (changed.contains(QStringLiteral("Tracks"))) {
                const QStringList tracks = changed.value(QStringLiteral("Tracks")).toStringList();
                m_mirror.forEachOf(owner,
                    [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTracks(tracks); });
            } else {
                readAgain = invalidated.contains(QStringLiteral("Tracks"));
            }
        }
        if (readAgain)
            markStale(owner);
    }

    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
    {
        if (!name.startsWith(QLatin1String(MprisBus::BusNamePrefix)))
            return;
        m_mirror.nameOwnerChanged(name, newOwner);
        if (!oldOwner.isEmpty() && !m_mirror.hasOwner(oldOwner))
            m_stale.remove(oldOwner);
        if (!newOwner.isEmpty())
            added(newOwner);
    }

    void seeked(const QDBusMessage &message)
    {
        const auto position
            = PlayerNumbers::clamped(argument(message, 0), 0, PlayerNumbers::MaxTimeUs);
        if (!position)
            return;
        m_mirror.forEachOf(
            message.service(), [&](PlayerState &p, PlayerState::Clock::time_point now) {
                p.applyPosition(*position, now);
            });
    }

    void trackListReplaced(const QDBusMessage &message)
    {
        const QStringList tracks = argument(message, 0).toStringList();
        m_mirror.forEachOf(message.service(),
            [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTracks(tracks); });
    }

    void trackAdded(const QDBusMessage &message)
    {
        const QString id
            = argument(message, 0).toMap().value(QStringLiteral("mpris:trackid")).toString();
        const QString after = argument(message, 1).toString();
        if (id.isEmpty())
            return;
        m_mirror.forEachOf(message.service(),
            [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTrackAdded(id, after); });
    }

    void trackRemoved(const QDBusMessage &message)
    {
        const QString id = argument(message, 0).toString();
        m_mirror.forEachOf(message.service(),
            [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTrackRemoved(id); });
    }

    // Run when the window system's look at the bus (MprisMirror::ready(), at every search) finds
    // it lost or connected again: a lost bus empties the copy, a new connection is subscribed to
    // and listed. No timer of its own: an idle mirror wakes no more often than its refresh.
    void watchBus()
    {
        if (!m_bus.connected()) {
            if (m_generation != 0) {
                m_generation = 0;
                m_stale.clear();
                m_mirror.clear();
            }
            return;
        }
        if (m_bus.generation() != m_generation) {
            m_stale.clear();
            m_mirror.clear();
            attach();
        } else {
            readyWhenLoaded(); // already on this connection: whoever waits need not
        }
    }

private:
    // Subscribes on the bus's current connection, then lists the players on it.
    void attach()
    {
        m_generation = m_bus.generation();
        QDBusConnection bus = m_bus.connection();
        // Subscribed before the listing, so that no player can slip between the two.
        const QString path = QString::fromLatin1(MprisBus::ObjectPath);
        for (const SignalRow &row : Signals) {
            bus.connect(QString(), path, QString::fromLatin1(row.interface),
                QString::fromLatin1(row.member), this, row.slot);
        }
        // Every name's changes come; the MPRIS ones are kept. (A QDBusServiceWatcher on
        // "org.mpris.MediaPlayer2.*" delivered nothing with Debian's Qt 6.4.)
        const QString daemon = QString::fromLatin1(MprisBus::BusService);
        bus.connect(daemon, QString::fromLatin1(MprisBus::BusPath), daemon,
            QStringLiteral("NameOwnerChanged"), this,
            SLOT(nameOwnerChanged(QString, QString, QString)));
        list();
    }

    // The one listing of the bus: every MPRIS name, its owner, and a first full read of each. A
    // bus that does not answer it leaves the mirror empty (no player) until a later try
    // succeeds, a second later.
    void list()
    {
        const int generation = m_generation;
        m_listed = false;
        m_pendingOwners = 0;
        m_firstReads.clear();
        const auto call = m_bus.startDaemonCall("ListNames", {}, ListLimit);
        if (!call) {
            listFailed();
            return;
        }
        whenDone(*call, [this, generation](const QDBusPendingCall &done) {
            if (generation != m_generation)
                return;
            const auto names = m_bus.replyOf(QString::fromLatin1(MprisBus::BusService), done);
            if (!names) {
                listFailed();
                return;
            }
            for (const QString &name : MprisBus::mprisNames(*names))
                lookUpOwner(name, generation);
            m_listed = true;
            readyWhenLoaded();
        });
    }

    void listFailed()
    {
        m_mirror.setStage(MprisMirror::Stage::NoBus);
        const int generation = m_generation;
        QTimer::singleShot(1000, this, [this, generation] {
            if (generation == m_generation && m_bus.connected())
                list();
        });
    }

    void lookUpOwner(const QString &name, int generation)
    {
        const auto call = m_bus.startDaemonCall("GetNameOwner", { name }, ListLimit);
        if (!call)
            return;
        ++m_pendingOwners;
        whenDone(*call, [this, name, generation](const QDBusPendingCall &done) {
            if (generation != m_generation)
                return;
            --m_pendingOwners;
            // A player that left between the two calls is simply not listed.
            const auto owner = m_bus.replyOf(QString::fromLatin1(MprisBus::BusService), done);
            if (owner && !owner->isEmpty()) {
                const QString unique = owner->first().toString();
                m_mirror.addPlayer(name, unique);
                m_firstReads.insert(unique);
                added(unique);
            }
            readyWhenLoaded();
        });
    }

    // The first use waits for the listing and the first reads of the players it found.
    void readyWhenLoaded()
    {
        if (m_listed && m_pendingOwners == 0 && m_firstReads.empty())
            m_mirror.setStage(MprisMirror::Stage::Ready);
    }

    void added(const QString &owner)
    {
        m_stale.add(owner);
        markStale(owner);
    }

    void refreshAll()
    {
        for (const QString &owner : m_mirror.owners())
            markStale(owner);
    }

    void markStale(const QString &owner)
    {
        if (m_stale.markStale(owner))
            readWhenDue(owner);
    }

    void readWhenDue(const QString &owner)
    {
        const StaleReads::Next next = m_stale.next(owner, StaleReads::Clock::now());
        if (next.kind == StaleReads::Next::Kind::Start) {
            readPlayer(owner);
        } else if (next.kind == StaleReads::Next::Kind::Wake) {
            QTimer::singleShot(next.wait, this, [this, owner] {
                m_stale.woken(owner);
                readWhenDue(owner);
            });
        }
    }

    // A full read, in up to three steps: the Player properties (the position among them), the
    // root properties (whether there is a track list, the full-screen state) until they are
    // known, and the track list where there is one.
    void readPlayer(const QString &owner)
    {
        readStep(owner, MprisBus::PropertiesInterface, "GetAll",
            { QString::fromLatin1(MprisBus::PlayerInterface) },
            [this, owner](const QVariant &reply) {
                const QVariantMap all = reply.toMap();
                int hasTrackList = -1;
                m_mirror.forEachOf(owner, [&](PlayerState &p, PlayerState::Clock::time_point now) {
                    p.applyPlayer(all, now);
                    hasTrackList = p.hasTrackList();
                });
                if (hasTrackList < 0)
                    readRoot(owner);
                else if (hasTrackList == 1)
                    readTracks(owner);
                else
                    readEnded(owner);
            });
    }

    void readRoot(const QString &owner)
    {
        readStep(owner, MprisBus::PropertiesInterface, "GetAll",
            { QString::fromLatin1(MprisBus::RootInterface) }, [this, owner](const QVariant &reply) {
                const QVariantMap root = reply.toMap();
                // Still -1 where the player leaves HasTrackList out: no track list is read then
                // either.
                int hasTrackList = -1;
                m_mirror.forEachOf(owner, [&](PlayerState &p, PlayerState::Clock::time_point) {
                    p.applyRoot(root);
                    hasTrackList = p.hasTrackList();
                });
                if (hasTrackList == 1)
                    readTracks(owner);
                else
                    readEnded(owner);
            });
    }

    void readTracks(const QString &owner)
    {
        readStep(owner, MprisBus::PropertiesInterface, "Get",
            { QString::fromLatin1(MprisBus::TrackListInterface), QStringLiteral("Tracks") },
            [this, owner](const QVariant &reply) {
                const QStringList list = reply.toStringList();
                m_mirror.forEachOf(owner,
                    [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTracks(list); });
                readEnded(owner);
            });
    }

    // One call of a read: then() gets its unwrapped answer; a call that cannot start, fails or
    // times out ends the read.
    void readStep(const QString &owner, const char *interface, const char *member,
        const QVariantList &arguments, std::function<void(const QVariant &)> then)
    {
        const auto call
            = m_bus.startCall(owner, interface, member, arguments, m_mirror.m_options.readLimit);
        if (!call) {
            readEnded(owner);
            return;
        }
        const int generation = m_generation;
        whenDone(*call, [this, owner, generation, then](const QDBusPendingCall &done) {
            if (generation != m_generation)
                return;
            const auto reply = m_bus.replyOf(owner, done);
            if (!reply || reply->isEmpty()) {
                readEnded(owner);
                return;
            }
            then(MprisBus::unwrap(reply->first()));
        });
    }

    // Signals that came during the read make one more, when it is due.
    void readEnded(const QString &owner)
    {
        m_stale.finished(owner);
        if (m_firstReads.erase(owner) > 0)
            readyWhenLoaded();
        readWhenDue(owner);
    }

    template<typename Done> void whenDone(const QDBusPendingCall &call, Done done)
    {
        auto *watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, done](QDBusPendingCallWatcher *) {
                done(*watcher);
                watcher->deleteLater();
            });
    }

    MprisMirror &m_mirror;
    MprisBus &m_bus;
    StaleReads m_stale;
    int m_generation = 0; // of the connection subscribed to; 0: none
    bool m_listed = false;
    int m_pendingOwners = 0; // GetNameOwner calls of the listing not yet answered
    std::set<QString> m_firstReads; // owners found by the listing, not yet read
};

MprisMirror::MprisMirror(MprisBus &bus, Options options)
    : m_bus(bus)
    , m_options(options)
{
}

MprisMirror::~MprisMirror()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool MprisMirror::ready()
{
    const bool up = m_bus.available();
    const int generation = up ? m_bus.generation() : 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The bus lost, or connected again after a loss: the receiver follows, and a new connection
    // is waited for as the first one is (its listing and first reads), so that the search that
    // made it already finds the players.
    if (m_receiver && m_lastGeneration != generation) {
        MirrorReceiver *receiver = m_receiver;
        QMetaObject::invokeMethod(receiver, [receiver] { receiver->watchBus(); });
        if (up)
            m_stage = Stage::Starting;
    }
    m_lastGeneration = generation;
    if (!up)
        return false;
    if (m_stage == Stage::NotStarted) {
        m_stage = Stage::Starting;
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("mpris-mirror"));
        m_receiver = new MirrorReceiver(*this);
        m_receiver->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_receiver, &QObject::deleteLater);
        // Started by the new thread itself, before its loop: nothing is posted to that thread's
        // queue from here before the thread runs. (Qt guards the queue with a lock that race
        // detectors cannot see, so an event posted from here first is reported as a race with
        // the thread's own use of the queue.)
        QObject::connect(m_thread, &QThread::started, m_receiver, &MirrorReceiver::start);
        startThreadOrEnd(*m_thread, "the player mirror's thread");
    }
    m_stageChanged.wait_for(
        lock, m_options.startLimit, [this] { return m_stage != Stage::Starting; });
    return m_stage != Stage::NoBus;
}

std::vector<MprisMirror::Summary> MprisMirror::players()
{
    std::vector<Summary> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &[name, p] : m_players) // a std::map: sorted by bus name
        out.push_back({ p.handle(), name, p.playbackStatus() == QLatin1String("Playing"),
            p.loaded(), p.activity() });
    return out;
}

bool MprisMirror::withPlayer(PlayerHandle handle,
    const std::function<void(PlayerState &, PlayerState::Clock::time_point)> &read)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &[name, p] : m_players) {
        if (p.handle() == handle) {
            if (!p.loaded())
                return false;
            read(p, PlayerState::Clock::now());
            return true;
        }
    }
    return false;
}

QString MprisMirror::ownerOf(PlayerHandle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &[name, p] : m_players) {
        if (p.handle() == handle)
            return p.owner();
    }
    return {};
}

void MprisMirror::settle(const Deadline &deadline)
{
    MirrorReceiver *receiver = nullptr;
    QThread *thread = nullptr;
    {
        // Made by ready(), perhaps on another thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        receiver = m_receiver;
        thread = m_thread;
    }
    if (!receiver || QThread::currentThread() == thread)
        return;
    struct Mark
    {
        std::mutex mutex;
        std::condition_variable reached;
        bool done = false;
    };
    const auto mark = std::make_shared<Mark>();
    QMetaObject::invokeMethod(
        receiver,
        [mark] {
            std::lock_guard<std::mutex> lock(mark->mutex);
            mark->done = true;
            mark->reached.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mark->mutex);
    mark->reached.wait_for(
        lock, std::chrono::milliseconds(deadline.remainingMs()), [&] { return mark->done; });
}

void MprisMirror::setStage(Stage stage)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stage = stage;
    m_stageChanged.notify_all();
}

void MprisMirror::nameOwnerChanged(const QString &name, const QString &newOwner)
{
    if (newOwner.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_players.erase(name);
        return;
    }
    addPlayer(name, newOwner);
}

void MprisMirror::forEachOf(const QString &owner,
    const std::function<void(PlayerState &, PlayerState::Clock::time_point)> &change)
{
    const auto now = PlayerState::Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &[name, p] : m_players) {
        if (p.owner() != owner)
            continue;
        change(p, now);
        if (p.takeStartedPlaying())
            p.setActivity(++m_activityCount);
    }
}

void MprisMirror::markActive(PlayerHandle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &[name, p] : m_players) {
        if (p.handle() == handle)
            p.setActivity(++m_activityCount);
    }
}

std::vector<QString> MprisMirror::owners()
{
    std::set<QString> unique;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &[name, p] : m_players)
            unique.insert(p.owner());
    }
    return { unique.begin(), unique.end() };
}

bool MprisMirror::hasOwner(const QString &owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &[name, p] : m_players) {
        if (p.owner() == owner)
            return true;
    }
    return false;
}

void MprisMirror::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_players.clear();
}

// A new name, or a name with a new owner, is a new window: its handle is never reused.
void MprisMirror::addPlayer(const QString &busName, const QString &owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_players.find(busName);
    if (it != m_players.end() && it->second.owner() == owner)
        return;
    if (it != m_players.end())
        m_players.erase(it);
    m_players.emplace(busName, PlayerState(owner, m_nextHandle++));
}

#include "MprisMirror.moc"
