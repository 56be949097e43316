// The pseudo-terminal side of the emulator. One thread polls the master end: bytes the
// application writes on the slave go to the unit, and the unit's reply chunks wait in a queue
// ordered by the time they are due. While nobody holds the slave open the master reports a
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

bool makeLink(const std::string &slave, const std::string &linkPath, std::string &error)
{
    struct stat st
    {
    };
    if (::lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a symbolic link";
            return false;
        }
        ::unlink(linkPath.c_str()); // a link left by an earlier run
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

void PtyLink::run()
{
    std::deque<Pending> queue;
    std::uint8_t buffer[512];

    auto enqueue = [&queue](std::vector<EmulatedUnit::ReplyChunk> &&chunks, Clock::time_point now) {
        for (auto &chunk : chunks) {
            Pending p { now + chunk.delay, std::move(chunk.bytes) };
            // Keep the queue ordered by due time; equal times keep their arrival order.
            auto at = std::upper_bound(queue.begin(), queue.end(), p.due,
                [](Clock::time_point t, const Pending &q) { return t < q.due; });
            queue.insert(at, std::move(p));
        }
    };

    while (m_running) {
        const Clock::time_point now = Clock::now();
        int timeout = -1;
        if (!queue.empty()) {
            const auto wait
                = std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().due - now);
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
            // Bytes the slave does not take (nobody reading, queue full) are retried in steps.
            if (queue.front().due <= now)
                timeout = RetryWriteMs;
        }
        if (m_unit.hasPartialFrame())
            timeout = timeout < 0 ? PartialTickMs : std::min(timeout, PartialTickMs);

        pollfd fds[3]
            = { { m_wakeRead, POLLIN, 0 }, { m_master, POLLIN, 0 }, { m_inotify, POLLIN, 0 } };
        const int count = ::poll(fds, m_inotify >= 0 ? 3 : 2, timeout);
        if (count < 0 && errno != EINTR)
            break;
        if (!m_running)
            break;
        if (fds[2].revents & POLLIN)
            watchOpens();
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                const Clock::time_point t = Clock::now();
                m_received += static_cast<std::uint64_t>(n);
                m_lastReceived = t.time_since_epoch().count();
                enqueue(m_unit.consume(buffer, static_cast<std::size_t>(n), t), t);
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while the link holds the slave; never spin on it all the same.
            std::this_thread::sleep_for(std::chrono::milliseconds(RetryWriteMs));
        }

        const Clock::time_point t = Clock::now();
        enqueue(m_unit.tick(t), t);
        sendDue(queue);
    }
}

void PtyLink::sendDue(std::deque<Pending> &queue)
{
    const Clock::time_point now = Clock::now();
    while (!queue.empty() && queue.front().due <= now) {
        Pending &p = queue.front();
        const ssize_t n = ::write(m_master, p.bytes.data(), p.bytes.size());
        if (n > 0) {
            m_sent += static_cast<std::uint64_t>(n);
            p.bytes.erase(p.bytes.begin(), p.bytes.begin() + n);
            if (p.bytes.empty())
                queue.pop_front();
            continue;
        }
        const bool retry = n < 0 && (errno == EAGAIN || errno == EINTR);
        if (retry && now - p.due < GiveUpAfter)
            return;
        queue.pop_front(); // the line is gone or nobody has read for a long time
    }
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
