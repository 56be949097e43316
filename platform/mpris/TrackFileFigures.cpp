// A track file's stream figures through TagLib, read off the caller's thread and kept per url.
#include "TrackFileFigures.h"

#include "ThreadStart.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

#include <algorithm>

#include <pthread.h>

// The thread starts in the initializer of m_reader, the last member declared, so the mutex, the
// conditions and both queues that run() touches already exist by then.
TrackFileFigures::TrackFileFigures()
    : m_reader(startThreadOrEnd(
        [this] {
            pthread_setname_np(pthread_self(), "pelox-tracks"); // for the tools that list threads
            run();
        },
        "the track-file reader thread"))
{
}

TrackFileFigures::~TrackFileFigures()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex: otherwise the reader could test the flag, miss the notification and
        // then sleep for good, leaving join() waiting.
        m_stopping = true;
    }
    m_wake.notify_all();
    // A read already under way is finished first; urls still queued behind it are dropped unread.
    m_reader.join();
}

// The caller must hold m_mutex. On false, figures is left as it was, which is why figuresOf()
// zeroes it beforehand.
bool TrackFileFigures::known(const QString &url, Figures &figures) const
{
    for (const auto &[knownUrl, read] : m_known) {
        if (knownUrl == url) {
            figures = read;
            return true;
        }
    }
    return false;
}

bool TrackFileFigures::figuresOf(
    const QString &url, Figures &figures, std::chrono::milliseconds wait)
{
    figures = {};
    const QUrl parsed(url);
    if (!parsed.isLocalFile())
        return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (known(url, figures))
        return true;
    auto pending = std::find_if(
        m_pending.begin(), m_pending.end(), [&](const Pending &p) { return p.url == url; });
    if (pending == m_pending.end()) {
        m_pending.push_back({ url, false });
        pending = m_pending.end() - 1;
        m_wake.notify_all();
    }
    if (wait.count() <= 0 || pending->waitedFor)
        return false;
    // Marked before the wait, which gives up the mutex: another caller for this url then returns
    // at once. The reader may also erase the entry meanwhile, so pending must not be used after
    // this line.
    pending->waitedFor = true;
    return m_read.wait_for(lock, wait, [&] { return known(url, figures); });
}

TrackFileFigures::Figures TrackFileFigures::readFile(const QString &path)
{
    Figures figures;
    // Only a regular file: a FIFO or a device named by a player's URL could block the reader
    // for good.
    if (!QFileInfo(path).isFile())
        return figures;
    const QByteArray name = QFile::encodeName(path);
    const TagLib::FileRef file(name.constData(), true, TagLib::AudioProperties::Average);
    const TagLib::AudioProperties *properties = file.isNull() ? nullptr : file.audioProperties();
    if (!properties)
        return figures;
    figures.bitRateKbps = std::max(properties->bitrate(), 0);
    figures.sampleRateHz = std::max(properties->sampleRate(), 0);
    figures.channels = std::max(properties->channels(), 0);
    return figures;
}

void TrackFileFigures::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_stopping)
            return;
        // The url stays at the front during the read, so a repeated request finds it there and is
        // not queued twice. Callers only append, so the front is still this url when it is erased.
        const QString url = m_pending.front().url;
        lock.unlock();
        const Figures figures = readFile(QUrl(url).toLocalFile());
        lock.lock();
        // Removed and recorded under one hold of the mutex; a caller that saw the url in neither
        // list would queue it again.
        m_pending.erase(m_pending.begin());
        m_known.emplace_back(url, figures);
        // The oldest read goes, however recently it was asked for: the 17th url pushes out the
        // first.
        if (m_known.size() > Kept)
            m_known.pop_front();
        m_read.notify_all();
    }
}
