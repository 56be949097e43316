// KeySettings: the thread that watches PELOX.INI and reads [Keys] on it, and the hand-over of each
// new reading to the thread that owns the KeySettings, through a lock of this file's own (so that
// what passes between the threads is ordered where a thread checker can see it, not inside Qt).
#include "KeySettings.h"

#include "RemoteThread.h"
#include "SettingsRegistry.h"
#include "ThreadStart.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <optional>

// Lives on the KeySettings' thread: the watch, the timers, and the section last handed over.
class KeySectionReader : public QObject
{
public:
    using Deliver = std::function<void(const KeySectionReading &)>;

    explicit KeySectionReader(Deliver deliver)
        : m_deliver(std::move(deliver))
    {
    }

    // On the reader's thread: makes the watch and the timers, and returns the first reading.
    KeySectionReading start()
    {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { soon(); });
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { soon(); });
        m_soon = new QTimer(this);
        m_soon->setSingleShot(true);
        m_soon->setInterval(KeySettings::CheckDelayMs);
        connect(m_soon, &QTimer::timeout, this, [this] { check(); });
        m_poll = new QTimer(this);
        m_poll->setInterval(KeySettings::PollMs);
        connect(m_poll, &QTimer::timeout, this, [this] { check(); });
        m_poll->start();
        return *read();
    }

private:
    // A reading soon, unless one is already due: a folder busy with other files must not keep
    // putting it off.
    void soon()
    {
        if (!m_soon->isActive())
            m_soon->start();
    }

    void check()
    {
        if (const std::optional<KeySectionReading> reading = read())
            m_deliver(*reading);
    }

    // The section now, when it differs from the one last read (or on the first reading).
    std::optional<KeySectionReading> read()
    {
        QString source;
        const std::vector<PeloxIniEntry> entries = keysSectionLines(&source);
        if (peloxIniSettling())
            soon();
        watch();
        KeySection section = keySection(entries);
        if (m_read && section == m_section && source == m_source)
            return std::nullopt;
        m_read = true;
        m_section = std::move(section);
        m_source = source;
        return readKeySection(m_source, m_section);
    }

    // Watches every folder PELOX.INI is looked for in, so that a file saved by renaming a new one
    // over it, a link pointed elsewhere or a file appearing there is seen; and the file in use,
    // when it is a regular one, so that a file saved in place is seen too.
    void watch()
    {
        QSet<QString> wanted;
        for (const QString &candidate : peloxIniCandidates()) {
            const QFileInfo place(candidate);
            if (QFileInfo(place.absolutePath()).isDir())
                wanted.insert(place.absolutePath());
        }
        const QString inUse = peloxIniPath();
        if (!inUse.isEmpty() && QFileInfo(inUse).isFile())
            wanted.insert(inUse);
        const QStringList watched = m_watcher->files() + m_watcher->directories();
        for (const QString &path : watched)
            if (!wanted.contains(path))
                m_watcher->removePath(path);
        for (const QString &path : std::as_const(wanted))
            if (!watched.contains(path))
                m_watcher->addPath(path);
    }

    Deliver m_deliver;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_soon = nullptr;
    QTimer *m_poll = nullptr;
    bool m_read = false;
    KeySection m_section;
    QString m_source;
};

// The reader's thread: makes the reader there, hands the first reading to the constructor waiting
// for it, runs the thread's event loop, and lets the reader go there too.
class KeySettingsThread : public QThread
{
public:
    explicit KeySettingsThread(KeySectionReader::Deliver deliver)
        : m_deliver(std::move(deliver))
    {
        setObjectName(QStringLiteral("pelox-keys"));
    }

    // Waits for the first reading.
    KeySectionReading first()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_started.wait(lock, [this] { return m_first.has_value(); });
        return *m_first;
    }

protected:
    void run() override
    {
        KeySectionReader reader(m_deliver);
        KeySectionReading first = reader.start();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_first = std::move(first);
        }
        m_started.notify_all();
        exec();
    }

private:
    KeySectionReader::Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_started;
    std::optional<KeySectionReading> m_first;
};

KeySettings::KeySettings(std::FILE *errors, Apply apply, QObject *parent, Notify notify)
    : QObject(parent)
    , m_errors(errors)
    , m_apply(std::move(apply))
    , m_notify(std::move(notify))
    , m_thread(std::make_unique<KeySettingsThread>(
          [this](const KeySectionReading &reading) { handOver(reading); }))
{
    startThreadOrEnd(*m_thread, "the [Keys] reader thread");
    deliver(m_thread->first());
}

KeySettings::~KeySettings()
{
    // The loop ends, and the reader with its watch and timers goes on its own thread.
    m_thread->quit();
    m_thread->wait();
}

void KeySettings::handOver(const KeySectionReading &reading)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readings.push_back(reading);
    }
    // Queued to this object's thread; once this object is gone, Qt drops the call.
    QMetaObject::invokeMethod(this, &KeySettings::takeReadings, Qt::QueuedConnection);
}

void KeySettings::takeReadings()
{
    std::vector<KeySectionReading> readings;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        readings.swap(m_readings);
    }
    for (const KeySectionReading &reading : readings)
        deliver(reading);
}

void KeySettings::deliver(const KeySectionReading &reading)
{
    for (const QString &message : reading.messages)
        std::fprintf(m_errors, "%s\n", message.toLocal8Bit().constData());
    std::fflush(m_errors);
    if (m_notify)
        m_notify(reading.messages);
    m_apply(reading.aliases);
}

void watchKeySettings(RemoteThread &worker, QObject *parent, KeySettings::Notify notify)
{
    new KeySettings(
        stderr, [&worker](const std::vector<KeyAlias> &aliases) { worker.setKeyAliases(aliases); },
        parent, std::move(notify));
}
