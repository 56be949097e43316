// The pseudo-terminal side of the emulator. One thread polls the master end: bytes the
// application writes on the slave pass the line's timing (LinePacer) on their way to the unit, and
// the unit's reply chunks wait in a queue ordered by the time they are due, then pass the line and
// the adapter on their way back. While nobody holds the slave open the master reports a
// hang-up on every poll, so the link keeps a slave descriptor of its own (opened before anyone can
// claim the line exclusively) and watches the slave's opens and closes with inotify.
#include "PtyLink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#if __has_include(<sys/prctl.h>)
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int PartialTickMs = 20; // how often a partial frame is checked for staleness
constexpr int RetryWriteMs = 5; // pause before offering refused bytes again
constexpr std::chrono::seconds GiveUpAfter { 1 };

std::string errorText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Opens the link's own hold on the slave and sets the line raw, so that nothing the unit sends is
// echoed or translated before the application opens the port (SerialPort sets raw mode itself).
int openSlaveRaw(const std::string &slave, std::string &error)
{
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errorText("open slave");
        return -1;
    }
    termios tio {};
    bool ok = ::tcgetattr(fd, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B57600);
        ::cfsetospeed(&tio, B57600);
        tio.c_cflag |= CLOCAL | CREAD;
        ok = ::tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        error = errorText("tcsetattr");
        ::close(fd);
        return -1;
    }
    return fd;
}

// True for a name as ptsname gives it, /dev/pts/N: the only kind of target this link makes.
bool isPseudoTerminalName(const std::string &name)
{
    const std::string prefix = "/dev/pts/";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// Makes linkPath point at slave. Something already there is replaced only when it is a link an
// emulator left behind: a symbolic link to a pseudo-terminal that no longer exists. A link to a
// pseudo-terminal that is still open (another emulator serving it) and anything else (a user's
// own file or link) is left alone and refused.
bool makeLink(const std::string &slave, const std::string &linkPath, std::string &error)
{
    struct stat st
    {
    };
    if (::lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a symbolic link; not replaced";
            return false;
        }
        char target[4096];
        const ssize_t n = ::readlink(linkPath.c_str(), target, sizeof target - 1);
        target[n < 0 ? 0 : n] = '\0';
        if (!isPseudoTerminalName(target)) {
            error = linkPath + " is a symbolic link to " + target
                + ", not one an emulator made; not replaced";
            return false;
        }
        if (::stat(target, &st) == 0) {
            error = linkPath + " is in use: it points at " + target
                + ", a pseudo-terminal that is still open (another emulator?)";
            return false;
        }
        ::unlink(linkPath.c_str()); // left by an emulator that has ended
    }
    if (::symlink(slave.c_str(), linkPath.c_str()) != 0) {
        error = errorText(("symlink " + linkPath).c_str());
        return false;
    }
    return true;
}

// Removes the link only while it still points at our slave, so a newer emulator's link at the
// same path survives.
void removeLink(const std::string &slave, const std::string &linkPath)
{
    if (linkPath.empty())
        return;
    char target[4096];
    const ssize_t n = ::readlink(linkPath.c_str(), target, sizeof target - 1);
    if (n < 0)
        return;
    target[n] = '\0';
    if (slave == target)
        ::unlink(linkPath.c_str());
}

} // namespace

PtyLink::PtyLink(EmulatedUnit &unit)
    : m_unit(unit)
{
}

PtyLink::~PtyLink()
{
    stop();
}

bool PtyLink::start(const std::string &linkPath)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running)
        return true;
    m_error.clear();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        m_error = errorText("posix_openpt");
        return false;
    }
    char name[256];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0
        || ::ptsname_r(master, name, sizeof name) != 0) {
        m_error = errorText("grantpt/unlockpt/ptsname");
        ::close(master);
        return false;
    }
    const std::string slave = name;
    const int slaveFd = openSlaveRaw(slave, m_error);
    if (slaveFd < 0) {
        ::close(master);
        return false;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = errorText("pipe");
        ::close(slaveFd);
        ::close(master);
        return false;
    }
    if (!linkPath.empty() && !makeLink(slave, linkPath, m_error)) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::close(slaveFd);
        ::close(master);
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Without inotify the link still serves; only a stale exclusive claim is not cleared.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::uint32_t events = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;
    if (m_inotify >= 0 && ::inotify_add_watch(m_inotify, slave.c_str(), events) < 0) {
        ::close(m_inotify);
        m_inotify = -1;
    }
    m_opens = 0;
    m_closes = 0;
    m_slave = slaveFd;
    m_master = master;
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_slaveName = slave;
    m_linkPath = linkPath;
    m_running = true;
    m_thread = std::thread(&PtyLink::run, this);
    return true;
}

void PtyLink::stop()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running && !m_thread.joinable())
        return;
    m_running = false;
    const char wake = 1;
    (void)!::write(m_wakeWrite, &wake, 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int *fd : { &m_master, &m_slave, &m_inotify, &m_wakeRead, &m_wakeWrite }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    removeLink(m_slaveName, m_linkPath);
}

bool PtyLink::isRunning() const
{
    return m_running;
}

std::string PtyLink::path() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_linkPath.empty() ? m_slaveName : m_linkPath;
}

std::string PtyLink::slaveName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_slaveName;
}

std::string PtyLink::error() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_error;
}

PtyLink::Clock::time_point PtyLink::lastReceived() const
{
    return Clock::time_point(Clock::duration(m_lastReceived.load()));
}

void PtyLink::setLine(std::uint32_t baud, int replyLatencyMs)
{
    LinePacer checked;
    checked.setBaud(baud);
    checked.setReplyLatency(std::chrono::milliseconds(replyLatencyMs));
    m_baud = checked.baud();
    m_replyLatencyMs = static_cast<int>(checked.replyLatency().count());
}

// One pass: wait until the next thing is due (a byte arriving, a reply chunk, a paced byte
// going out, a stale partial frame), take in what the application wrote, hand the unit what has
// arrived, and put out what is ready.
void PtyLink::run()
{
#ifdef PR_SET_TIMERSLACK
    // A paced byte is due every 174 us at 57600 baud: wake on time, not within the default
    // 50 us of slack that Linux allows a sleeping thread.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
    std::deque<Pending> queue; // reply chunks waiting for their delay, ordered by due time
    LinePacer pacer;
    bool refused = false; // the slave did not take all of the bytes now waiting in the pacer
    Clock::time_point refusedSince {}; // first refused write of those bytes
    std::uint8_t buffer[512];

    while (m_running) {
        pacer.setBaud(m_baud.load());
        pacer.setReplyLatency(std::chrono::milliseconds(m_replyLatencyMs.load()));
        const Clock::time_point now = Clock::now();
        Clock::time_point wake {};
        bool timed = pacer.nextEvent(wake);
        const auto sooner = [&](Clock::time_point t) {
            wake = timed ? std::min(wake, t) : t;
            timed = true;
        };
        if (!queue.empty())
            sooner(queue.front().due);
        // Bytes the slave does not take (nobody reading, buffer full) are offered again in steps.
        if (refused)
            sooner(now + std::chrono::milliseconds(RetryWriteMs));
        if (m_unit.hasPartialFrame())
            sooner(now + std::chrono::milliseconds(PartialTickMs));
        timespec wait {};
        if (timed) {
            const auto left = std::max(Clock::duration::zero(), wake - now);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
        }

        // A unit has no room for a flood: input waits on the line while answers wait to go.
        const std::size_t waiting = waitingIn(queue, pacer);
        m_waiting = waiting;
        const short masterEvents = waiting < MaxWaitingBytes ? POLLIN : 0;
        pollfd fds[3] = { { m_wakeRead, POLLIN, 0 }, { m_master, masterEvents, 0 },
            { m_inotify, POLLIN, 0 } };
        const int count = ::ppoll(fds, m_inotify >= 0 ? 3 : 2, timed ? &wait : nullptr, nullptr);
        if (count < 0 && errno != EINTR)
            break;
        if (!m_running)
            break;
        // On a timeout or an interruption every revents is still 0.
        if (fds[2].revents & POLLIN)
            watchOpens();
        if (fds[1].revents & POLLIN) {
            // One buffer a pass: the next pass reads more once this has been answered.
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                const Clock::time_point t = Clock::now();
                m_received += static_cast<std::uint64_t>(n);
                m_lastReceived = t.time_since_epoch().count();
                pacer.received(buffer, static_cast<std::size_t>(n), t);
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while the link holds the slave; never spin on it all the same.
            std::this_thread::sleep_for(std::chrono::milliseconds(RetryWriteMs));
        }

        feed(pacer.arrived(Clock::now()), queue);
        const Clock::time_point t = Clock::now();
        enqueue(queue, m_unit.tick(t), t);
        // Chunks whose delay is over go on the line in due order.
        while (!queue.empty() && queue.front().due <= t) {
            pacer.send(queue.front().bytes, queue.front().frame, queue.front().due);
            queue.pop_front();
        }
        writeReady(pacer, refused, refusedSince);
    }
}

std::size_t PtyLink::waitingIn(const std::deque<Pending> &queue, const LinePacer &pacer)
{
    std::size_t bytes = pacer.inbound() + pacer.backlog();
    for (const Pending &p : queue)
        bytes += p.bytes.size();
    return bytes;
}

// Hands the unit the bytes that have arrived, each run of bytes with the time it arrived, so
// that a frame is carried out, and its answer timed, from the moment its last byte is in.
void PtyLink::feed(const std::vector<LinePacer::Arrival> &bytes, std::deque<Pending> &queue)
{
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        run.push_back(bytes[i].byte);
        if (i + 1 < bytes.size() && bytes[i + 1].at == bytes[i].at)
            continue;
        const Clock::time_point at = bytes[i].at;
        enqueue(queue, m_unit.consume(run.data(), run.size(), at), at);
        run.clear();
    }
}

// Puts reply chunks produced at time from into the queue, each due after its delay. The queue
// stays ordered by due time; chunks due at the same time keep the order they came in.
void PtyLink::enqueue(std::deque<Pending> &queue, std::vector<EmulatedUnit::ReplyChunk> &&chunks,
    Clock::time_point from)
{
    for (auto &chunk : chunks) {
        Pending p { from + chunk.delay, std::move(chunk.bytes), chunk.frame };
        const auto at = std::upper_bound(queue.begin(), queue.end(), p.due,
            [](Clock::time_point t, const Pending &q) { return t < q.due; });
        queue.insert(at, std::move(p));
    }
}

void PtyLink::writeReady(LinePacer &pacer, bool &refused, Clock::time_point &refusedSince)
{
    const std::vector<std::uint8_t> bytes = pacer.ready(Clock::now());
    if (bytes.empty())
        return;
    const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
    const Clock::time_point t = Clock::now();
    if (n > 0) {
        m_sent += static_cast<std::uint64_t>(n);
        for (std::uint64_t frame : pacer.take(static_cast<std::size_t>(n)))
            m_unit.noteReplySent(frame, t);
        // A short write: the slave's buffer is full; the rest is offered again shortly.
        refused = static_cast<std::size_t>(n) < bytes.size();
        refusedSince = t;
        return;
    }
    const bool retry = n < 0 && (errno == EAGAIN || errno == EINTR);
    if (retry && !refused)
        refusedSince = t;
    if (retry && t - refusedSince < GiveUpAfter) {
        refused = true;
        return;
    }
    // The line is gone or nobody has read for a long time.
    pacer.take(bytes.size());
    refused = false;
}

// A close of the slave by the application ends its exclusive claim: Linux keeps a pseudo-
// terminal's TIOCEXCL flag while the master is open, which would refuse every later open by a
// user other than root.
void PtyLink::watchOpens()
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(m_inotify, events, sizeof events);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(events + at);
            if (e->mask & IN_OPEN)
                ++m_opens;
            if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                ++m_closes;
                ::ioctl(m_slave, TIOCNXCL);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}
