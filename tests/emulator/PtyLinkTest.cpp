// The pseudo-terminal link, driven the way SerialPort drives a port: open by the link's path with
// O_RDWR | O_NOCTTY, claim it with TIOCEXCL and flock, exchange frames, close, open again. Also
// the symlink's life, exclusive reopening by a user other than root, and a late acknowledgement
// that really arrives after the 110 ms wait.
#include "PtyLink.h"
#include "EmulatedUnit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Opens the port as the POSIX SerialPort does; -1 when any step is refused.
int openLikeSerialPort(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// One exchange as the paced test sees it: the bytes back, when the frame was written, and when
// each byte back was read.
struct TimedExchange
{
    Bytes in;
    Clock::time_point written;
    std::vector<Clock::time_point> arrivals;
};

// Writes bytes and reads until count bytes came or a byte took longer than waitMs.
TimedExchange timedExchange(int fd, const Bytes &out, std::size_t count, int waitMs)
{
    TimedExchange result;
    ::tcflush(fd, TCIOFLUSH);
    result.written = Clock::now();
    EXPECT_EQ(::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    while (result.in.size() < count) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, waitMs) <= 0)
            break;
        std::uint8_t buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.in.insert(result.in.end(), buffer, buffer + n);
        result.arrivals.insert(result.arrivals.end(), static_cast<std::size_t>(n), Clock::now());
    }
    return result;
}

Bytes exchange(int fd, const Bytes &out, std::size_t count, int waitMs = 500)
{
    return timedExchange(fd, out, count, waitMs).in;
}

const Bytes Clear { 0x01, 0x04, 0x43, 0x48 };
const Bytes ReadKey { 0x01, 0x04, 0x69, 0x6E };

TEST(PtyLinkTest, PortOpensExclusivelyAgainAndAgain)
{
    TempDir dir;
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(dir.file("unit"))) << link.error();
    EXPECT_EQ(link.path(), dir.file("unit"));
    unit.holdKey(0x02730C00, 2);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const int fd = openLikeSerialPort(link.path());
        ASSERT_GE(fd, 0);
        // A second holder is refused while the first has the port.
        EXPECT_EQ(openLikeSerialPort(link.path()), -1);
        EXPECT_EQ(exchange(fd, Bytes { 'P', 'L', 'A', 'Y', '\n', '\r' }, 1, 50), Bytes {});
        EXPECT_EQ(exchange(fd, Clear, 3), (Bytes { '4', '8', '\r' }));
        const Bytes key = exchange(fd, ReadKey, 7);
        ASSERT_EQ(key.size(), 7u);
        EXPECT_EQ(key[3], round < 2 ? 0x02 : 0xFF);
        ::close(fd);
    }
    EXPECT_EQ(unit.frameCount(), 10u);
    EXPECT_EQ(unit.strayByteCount(), 30u);
    EXPECT_GT(link.bytesReceived(), 0u);
    EXPECT_GT(link.bytesSent(), 0u);
}

std::string linkTarget(const std::string &path)
{
    char target[4096] = {};
    return ::readlink(path.c_str(), target, sizeof target - 1) > 0 ? target : "";
}

// A pseudo-terminal name that no pseudo-terminal has now: what a link of an ended emulator holds.
std::string vanishedPseudoTerminal()
{
    struct stat st
    {
    };
    for (int n = 99999;; --n) {
        const std::string name = "/dev/pts/" + std::to_string(n);
        if (::stat(name.c_str(), &st) != 0)
            return name;
    }
}

TEST(PtyLinkTest, SymlinkLivesAsLongAsTheLink)
{
    TempDir dir;
    EmulatedUnit unit;
    const std::string path = dir.file("unit");
    {
        // A link left behind by an emulator that has ended is replaced.
        ASSERT_EQ(::symlink(vanishedPseudoTerminal().c_str(), path.c_str()), 0);
        PtyLink link(unit);
        ASSERT_TRUE(link.start(path)) << link.error();
        EXPECT_EQ(linkTarget(path), link.slaveName());
    }
    struct stat st
    {
    };
    EXPECT_NE(::lstat(path.c_str(), &st), 0) << "the destructor removes the link";

    // Without a path the slave's own name is the path.
    PtyLink plain(unit);
    ASSERT_TRUE(plain.start());
    EXPECT_EQ(plain.path(), plain.slaveName());
    plain.stop();
    plain.stop();
    EXPECT_FALSE(plain.isRunning());
}

// What is at the path and was not made by an emulator now gone stays as it was: a user's file, a
// user's link (to a file, or dangling), and the live link of another emulator, which keeps
// serving.
TEST(PtyLinkTest, PathsAnEmulatorDidNotLeaveAreRefusedAndLeftAlone)
{
    TempDir dir;
    EmulatedUnit unit;
    const std::string file = dir.file("settings.conf.real");
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(::symlink(file.c_str(), dir.file("settings.conf").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", dir.file("dangling").c_str()), 0);
    EmulatedUnit firstUnit;
    PtyLink first(firstUnit);
    ASSERT_TRUE(first.start(dir.file("live"))) << first.error();

    const struct
    {
        const char *name;
        const char *says;
    } rows[] = {
        { "settings.conf.real", "not a symbolic link" },
        { "settings.conf", "not one an emulator made" },
        { "dangling", "not one an emulator made" },
        { "live", "is in use" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.file(row.name);
        struct stat before
        {
        };
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const std::string target = linkTarget(path);
        PtyLink second(unit);
        EXPECT_FALSE(second.start(path));
        EXPECT_NE(second.error().find(row.says), std::string::npos) << second.error();
        EXPECT_NE(second.error().find(path), std::string::npos) << "the message names the path";
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(linkTarget(path), target);
    }
    const int fd = openLikeSerialPort(dir.file("live"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(exchange(fd, Clear, 3), (Bytes { '4', '8', '\r' })) << "the first link still serves";
    ::close(fd);
}

// A host that polls without reading the answers: the link stops reading once answers wait, so
// the host's writes stall on the full line while the link's own bytes stay bounded; once the host
// reads, every answer it gets is whole and the link answers again.
TEST(PtyLinkTest, PollFloodFillsTheLineNotTheLinksMemory)
{
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start()) << link.error();
    const int fd = openLikeSerialPort(link.path());
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    constexpr std::size_t Flood = 1 << 20;
    Bytes polls;
    for (int i = 0; i < 64; ++i)
        polls.insert(polls.end(), ReadKey.begin(), ReadKey.end());
    std::size_t written = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(4);
    while (written < Flood && Clock::now() < deadline) {
        const ssize_t n = ::write(fd, polls.data(), polls.size());
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p { fd, POLLOUT, 0 };
        if (::poll(&p, 1, 300) == 0)
            break; // the line stays full: the link has stopped reading
    }
    EXPECT_LT(written, Flood) << "the host's writes must stall";
    EXPECT_LT(link.bytesReceived(), 256u * 1024) << "read only as fast as it is answered";
    EXPECT_LE(link.waitingBytes(), 2 * PtyLink::MaxWaitingBytes);

    // The host reads until the line is quiet: every poll it wrote is answered in step (an
    // acknowledgement and a key, 7 bytes each), and the link answers a new frame at once.
    std::size_t answered = 0;
    std::uint8_t buffer[4096];
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 300) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answered += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(answered, written / ReadKey.size() * 7);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    EXPECT_EQ(exchange(fd, Clear, 3), (Bytes { '4', '8', '\r' }));
    ::close(fd);
}

// Linux keeps a pseudo-terminal's exclusive flag after its holder closes it; the link clears it so
// that an ordinary user can open the port again. Root bypasses the flag, so the check runs in a
// child that gives up root.
TEST(PtyLinkTest, ExclusiveClaimEndsWithTheClose)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to an ordinary user";
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start());
    ASSERT_EQ(::chmod(link.slaveName().c_str(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        for (int round = 0; round < 3; ++round) {
            // Each reopen is tried for up to two seconds: the link clears the flag moments
            // after the close.
            int fd = -1;
            const auto deadline = Clock::now() + std::chrono::seconds(2);
            while (fd < 0 && Clock::now() < deadline) {
                fd = openLikeSerialPort(link.path());
                if (fd < 0)
                    std::this_thread::sleep_for(milliseconds(5));
            }
            if (fd < 0)
                ::_exit(10 + round);
            ::close(fd);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + n: open number n was refused";
    // The link's thread reads the child's last open and close from inotify on its own time.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while ((link.openCount() < 3 || link.clientCount() != 0) && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(2));
    EXPECT_EQ(link.openCount(), 3u);
    EXPECT_EQ(link.clientCount(), 0);
}

TEST(PtyLinkTest, LateAcknowledgementArrivesAfterTheWait)
{
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start());
    EmulatedUnit::FaultConfig faults;
    faults.lateAck = 1.0;
    faults.lateDelay = milliseconds(180);
    unit.setFaults(faults);
    const int fd = openLikeSerialPort(link.path());
    ASSERT_GE(fd, 0);

    const auto start = Clock::now();
    EXPECT_EQ(exchange(fd, Clear, 3, 1000), (Bytes { '4', '8', '\r' }));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, milliseconds(150));
    EXPECT_LT(took, milliseconds(2000));

    // A frame split over two writes with a pause between is still one frame.
    unit.setFaults(EmulatedUnit::FaultConfig {});
    ::tcflush(fd, TCIOFLUSH);
    ASSERT_EQ(::write(fd, Clear.data(), 2), 2);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(exchange(fd, Bytes(Clear.begin() + 2, Clear.end()), 3), (Bytes { '4', '8', '\r' }));
    ::close(fd);
}

// The link keeps a real line's time. Lower bounds are the line's own (a frame is not carried
// out before its last byte could have arrived, a reply not complete before its bytes could have
// left); upper bounds are generous, for a loaded machine.
TEST(PtyLinkTest, PacedLineTakesAtLeastTheWireTimeEachWay)
{
    struct Case
    {
        std::uint32_t baud;
        int latencyMs;
        Bytes frame;
        std::size_t replyBytes;
    };
    Bytes text { 0x01, 0, 'T', 0, 0, 0 };
    text.insert(text.end(), 40, 'x');
    text[1] = static_cast<std::uint8_t>(text.size() + 1);
    text.push_back(EmulatedUnit::checksum(text.data(), text.size()));
    const Case cases[] = {
        { 9600, 0, text, 3 }, // 47 bytes out: at least 49 ms before the acknowledgement is in
        { 9600, 0, ReadKey, 7 }, // 4 out, 7 back
        { 57600, 30, ReadKey, 7 }, // and the adapter holds the reply 30 ms
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.baud << " baud, latency " << c.latencyMs << ", " << c.frame.size() << " bytes");
        EmulatedUnit unit;
        PtyLink link(unit);
        link.setLine(c.baud, c.latencyMs);
        ASSERT_TRUE(link.start());
        const int fd = openLikeSerialPort(link.path());
        ASSERT_GE(fd, 0);
        const double byteMs = 10.0 * 1000.0 / c.baud;

        const TimedExchange reply = timedExchange(fd, c.frame, c.replyBytes, 2000);
        ASSERT_EQ(reply.in.size(), c.replyBytes);
        const auto ms = [&](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - reply.written).count();
        };
        // The frame's bytes, then the first reply byte, then the latency timer; the reply's last
        // byte no sooner than the reply's bytes after the frame's.
        EXPECT_GE(ms(reply.arrivals.front()), (c.frame.size() + 1) * byteMs + c.latencyMs);
        EXPECT_GE(ms(reply.arrivals.back()), (c.frame.size() + c.replyBytes) * byteMs);
        EXPECT_LT(ms(reply.arrivals.back()), 2000.0);

        // The frame log has the frame's time on the line and when its reply was handed over (the
        // link notes that just after its write, so it may come a moment after the bytes).
        const auto noted = [&unit] {
            const auto records = unit.frames();
            return !records.empty() && records.front().replied != Clock::time_point {};
        };
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (!noted() && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(1));
        const auto records = unit.frames();
        ASSERT_EQ(records.size(), 1u);
        const auto &r = records.front();
        const double onLine = std::chrono::duration<double, std::milli>(r.time - r.started).count();
        EXPECT_GE(onLine, (c.frame.size() - 1) * byteMs * 0.99);
        EXPECT_GE(r.replied, r.time + std::chrono::milliseconds(c.latencyMs));
        ::close(fd);
    }
}

} // namespace
