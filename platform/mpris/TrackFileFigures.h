// TrackFileFigures: the stream figures (bit rate, sample rate, channels) of a track read from its
// own file, for players that publish none over MPRIS. A track's xesam:url that names a local
// file is read once, with TagLib, on a reader thread of this object's own, so no caller ever
// waits for a disk: until the read is done the figures answer "not yet", and a stream, a file
// that is missing, that is no regular file or that TagLib cannot read gives figures of 0. The last
// few tracks' figures are kept, so a track played again costs no second read. Safe to use from
// several threads.
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TrackFileFigures
{
public:
    struct Figures
    {
        int bitRateKbps = 0;
        int sampleRateHz = 0;
        int channels = 0;
    };

    TrackFileFigures();
    ~TrackFileFigures();
    TrackFileFigures(const TrackFileFigures &) = delete;
    TrackFileFigures &operator=(const TrackFileFigures &) = delete;

    // The figures of the track at url, if they are known; false while the file is being read
    // (its read is asked for by the first call). A url that is no local file is never read and
    // answers true with figures of 0. The first call given a wait for a url being read waits up
    // to that long for the read (a local file takes a millisecond or so); later calls do not
    // wait, so a file on a stalled disk costs one wait, not one a call.
    bool figuresOf(const QString &url, Figures &figures,
        std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    // Reads a file's figures at once, on the calling thread: 0 where TagLib finds none.
    static Figures readFile(const QString &path);

private:
    void run();

    static constexpr std::size_t Kept = 16;

    std::mutex m_mutex; // guards everything below
    struct Pending
    {
        QString url;
        bool waitedFor = false; // a caller has waited for it once
    };
    bool known(const QString &url, Figures &figures) const;

    std::condition_variable m_wake; // the reader: a url to read, or the end
    std::condition_variable m_read; // the callers: a read is done
    std::deque<std::pair<QString, Figures>> m_known; // newest last, at most Kept
    std::vector<Pending> m_pending; // urls asked for, not read yet
    bool m_stopping = false;
    std::thread m_reader; // started last, ended by the destructor
};
