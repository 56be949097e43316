// The player mirror: its receiver thread (signals in, the first listing, the periodic full reads)
// and the locked copy the window system reads.
#include "MprisMirror.h"

#include <QDBusConnection>
#include <QDBusMessage>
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

// Lives on the mirror's thread: every slot runs there, in the order the events arrived.
class MirrorReceiver : public QObject
{
    Q_OBJECT
public:
    explicit MirrorReceiver(MprisMirror &mirror)
        : m_mirror(mirror)
    {
    }

public slots:
    void start()
    {
        QDBusConnection bus = m_mirror.m_bus.connection();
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
        load();
        // Precise: each player is read at most, and at least, every period.
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this] { m_mirror.refreshAll(); });
        timer->start(int(m_mirror.m_options.refreshPeriod.count()));
    }

    void propertiesChanged(const QDBusMessage &message)
    {
        const QString interface = argument(message, 0).toString();
        const QVariantMap changed = argument(message, 1).toMap();
        const QStringList invalidated = argument(message, 2).toStringList();
        const QString owner = message.service();
        if (interface == QLatin1String(MprisBus::PlayerInterface)) {
            m_mirror.forEachOf(owner, [&](PlayerState &p, PlayerState::Clock::time_point now) {
                p.applyPlayer(changed, now);
            });
            // A player that only says a property changed is asked for its new value.
            if (!invalidated.isEmpty())
                m_mirror.readPlayer(owner);
        } else if (interface == QLatin1String(MprisBus::RootInterface)) {
            m_mirror.forEachOf(owner,
                [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyRoot(changed); });
            if (changed.value(QStringLiteral("HasTrackList")).toBool())
                m_mirror.readTracks(owner);
        } else if (interface == QLatin1String(MprisBus::TrackListInterface)) {
            // Tracks is announced as invalidated, without its value.
            if (changed.contains(QStringLiteral("Tracks"))) {
                const QStringList tracks = changed.value(QStringLiteral("Tracks")).toStringList();
                m_mirror.forEachOf(owner,
                    [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTracks(tracks); });
            } else if (invalidated.contains(QStringLiteral("Tracks"))) {
                m_mirror.readTracks(owner);
            }
        }
    }

    // The first listing; tried again every second until the bus answers it.
    void load()
    {
        if (!m_mirror.load())
            QTimer::singleShot(1000, this, &MirrorReceiver::load);
    }

    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
    {
        m_mirror.nameOwnerChanged(name, oldOwner, newOwner);
    }

    void seeked(const QDBusMessage &message)
    {
        const qint64 position = argument(message, 0).toLongLong();
        m_mirror.forEachOf(
            message.service(), [&](PlayerState &p, PlayerState::Clock::time_point now) {
                p.applyPosition(position, now);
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

private:
    MprisMirror &m_mirror;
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
    if (!m_bus.available())
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stage == Stage::NotStarted) {
        m_stage = Stage::Starting;
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("mpris-mirror"));
        m_receiver = new MirrorReceiver(*this);
        m_receiver->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_receiver, &QObject::deleteLater);
        m_thread->start();
        QMetaObject::invokeMethod(m_receiver, "start", Qt::QueuedConnection);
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
        out.push_back({ p.handle(), name, p.playbackStatus() == QLatin1String("Playing") });
    return out;
}

bool MprisMirror::withPlayer(WindowHandle handle,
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

QString MprisMirror::ownerOf(WindowHandle handle)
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
    if (!m_receiver || QThread::currentThread() == m_thread)
        return;
    struct Mark
    {
        std::mutex mutex;
        std::condition_variable reached;
        bool done = false;
    };
    const auto mark = std::make_shared<Mark>();
    QMetaObject::invokeMethod(
        m_receiver,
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

// The one listing of the bus: every MPRIS name, its owner, and a first full read of each. A bus
// that does not answer it leaves the mirror empty (no player) until a later try succeeds.
bool MprisMirror::load()
{
    const auto listed = m_bus.players(Deadline(ListLimit));
    if (listed) {
        for (const MprisBus::Player &p : *listed)
            addPlayer(p.busName, p.owner);
        refreshAll();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stage = listed ? Stage::Ready : Stage::NoBus;
    m_stageChanged.notify_all();
    return listed.has_value();
}

void MprisMirror::refreshAll()
{
    for (const QString &owner : owners())
        readPlayer(owner);
}

// A full read: the Player properties (the position among them), the root properties (whether
// there is a track list, the full-screen state) until they are known, and the track list where
// there is one.
void MprisMirror::readPlayer(const QString &owner)
{
    const auto all
        = m_bus.properties(owner, MprisBus::PlayerInterface, Deadline(m_options.readLimit));
    if (all)
        forEachOf(owner,
            [&](PlayerState &p, PlayerState::Clock::time_point now) { p.applyPlayer(*all, now); });
    int hasTrackList = -1;
    forEachOf(owner,
        [&](PlayerState &p, PlayerState::Clock::time_point) { hasTrackList = p.hasTrackList(); });
    if (hasTrackList < 0) {
        const auto root
            = m_bus.properties(owner, MprisBus::RootInterface, Deadline(m_options.readLimit));
        if (!root)
            return;
        // Still -1 where the player leaves HasTrackList out: no track list is read then either.
        forEachOf(owner, [&](PlayerState &p, PlayerState::Clock::time_point) {
            p.applyRoot(*root);
            hasTrackList = p.hasTrackList();
        });
    }
    if (hasTrackList == 1)
        readTracks(owner);
}

void MprisMirror::readTracks(const QString &owner)
{
    const auto tracks = m_bus.property(
        owner, MprisBus::TrackListInterface, "Tracks", Deadline(m_options.readLimit));
    if (!tracks)
        return;
    const QStringList list = tracks->toStringList();
    forEachOf(owner, [&](PlayerState &p, PlayerState::Clock::time_point) { p.applyTracks(list); });
}

void MprisMirror::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!name.startsWith(QLatin1String(MprisBus::BusNamePrefix)))
        return;
    if (newOwner.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_players.erase(name);
        return;
    }
    addPlayer(name, newOwner);
    readPlayer(newOwner);
}

void MprisMirror::forEachOf(const QString &owner,
    const std::function<void(PlayerState &, PlayerState::Clock::time_point)> &change)
{
    const auto now = PlayerState::Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &[name, p] : m_players) {
        if (p.owner() == owner)
            change(p, now);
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
