// The POSIX (termios) backend of SerialPort. It opens the port for exclusive use (TIOCEXCL plus
// an flock that even root cannot get past), puts the line in raw 57600-style 8N1 mode with no
// flow control, raises or drops DTR and drops RTS, and hands out single bytes with poll() waits
// that mirror the Win32 backend's per-byte time-outs: 10 ms + the read time-out constant for a
// read, 110 ms for a write. A read takes every byte that has arrived and hands them out one by one
// (the purge drops what is left), so a reply costs one wake-up, not one per byte; a write is tried
// at once and waits only when the line has no room. On a real serial
// device it also asks the driver for low latency, so that bytes the unit sends reach the reader at
// once rather than in the driver's own time. A line whose device has gone is reported as lost, not
// as a failed byte: a hang-up (POLLHUP, POLLERR, POLLNVAL, or read() at end of file, which is how a
// terminal reports it), the errors of a removed device (EIO, ENXIO, ENODEV), or the port's path no
// longer naming the device that was opened (an adapter unplugged and its node gone or given to
// another one).
#include "ComPortName.h"
#include "PosixPortPath.h"
#include "SerialNative.h"
#include "SerialTimeouts.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#if __has_include(<linux/serial.h>)
#include <linux/serial.h>
#endif
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The per-byte multiplier and the write constant of the Win32 backend's time-outs.
constexpr int ByteTimeoutMs = int(serial_timeouts::ByteTimeoutMs);
constexpr int WriteTimeoutConstantMs = int(serial_timeouts::WriteTimeoutConstantMs);

struct PosixLine
{
    int fd;
    int readWaitMs;
    std::string path; // what was opened, checked again by lineGone
    dev_t device; // the device node's identity at open
    ino_t inode;
    dev_t rdev;
    // Bytes already taken from the kernel and not yet handed out: one read() takes what has
    // arrived (an acknowledgement and its reply together, usually), so a key poll costs one wait
    // and one read rather than seven of each. The purge drops them with the kernel's.
    std::uint8_t pending[64];
    std::uint8_t pendingAt = 0;
    std::uint8_t pendingEnd = 0;
};

// The errors with which a removed or hung-up terminal answers a transfer.
bool meansDeviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

PosixLine *lineOf(std::intptr_t handle)
{
    return reinterpret_cast<PosixLine *>(handle);
}

struct BaudRow
{
    std::uint32_t rate;
    speed_t speed;
};

constexpr BaudRow BaudTable[] = {
    { 1200, B1200 },
    { 2400, B2400 },
    { 4800, B4800 },
    { 9600, B9600 },
    { 19200, B19200 },
    { 38400, B38400 },
    { 57600, B57600 },
    { 115200, B115200 },
    { 230400, B230400 },
    { 460800, B460800 },
    { 921600, B921600 },
};

// Raw 8N1, receiver on, modem lines ignored, no hardware or software flow control. A baud rate
// the table does not know leaves the line's speed as it was, as the Win32 backend keeps the port
// open when its line settings are refused.
void configureLine(int fd, std::uint32_t baudRate)
{
    termios tio {};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    for (const BaudRow &row : BaudTable) {
        if (row.rate == baudRate) {
            cfsetispeed(&tio, row.speed);
            cfsetospeed(&tio, row.speed);
        }
    }
    tcsetattr(fd, TCSANOW, &tio);
}

// Pseudo-terminals have no modem lines and answer ENOTTY here; like the Win32 backend's
// SetCommState, the result is not looked at.
void setModemLines(int fd, bool assertDtr)
{
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    ioctl(fd, assertDtr ? TIOCMBIS : TIOCMBIC, &dtr);
    ioctl(fd, TIOCMBIC, &rts);
}

// Linux serial drivers (and USB serial ones such as ftdi_sio, which then lower their latency
// timer to 1 ms) hand received bytes over at once when ASYNC_LOW_LATENCY is set. A driver that
// does not know the request (a pseudo-terminal among them) or refuses it leaves the line as it
// was; that is no error, the port works all the same.
void requestLowLatency(int fd)
{
#if defined(TIOCGSERIAL) && defined(TIOCSSERIAL) && defined(ASYNC_LOW_LATENCY)
    serial_struct serial {};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY))
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
#else
    (void)fd;
#endif
}

enum class Wait { Ready, TimedOut, Lost };

using Clock = std::chrono::steady_clock;

// The error code a poll result without the awaited event stands for (0: a plain hang-up).
int pollError(short revents)
{
    if (revents & POLLNVAL)
        return EBADF;
    if (revents & POLLHUP)
        return 0; // a hung-up terminal reports POLLERR too; the hang-up is the cause
    return EIO;
}

Wait waitFor(int fd, short events, Clock::time_point deadline, int &error)
{
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd { fd, events, 0 };
        const int n = poll(&pfd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return Wait::Lost;
        }
        if (n == 0)
            return Wait::TimedOut;
        if (pfd.revents & events)
            return Wait::Ready; // data first, even when a hang-up comes with it
        error = pollError(pfd.revents);
        return Wait::Lost; // POLLHUP, POLLERR or POLLNVAL without the awaited event
    }
}

// The name of group gid, empty when unknown.
std::string groupName(gid_t gid)
{
    char buffer[1024];
    group entry {};
    group *found = nullptr;
    if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return {};
    return found->gr_name;
}

// The name of user uid, its number when unknown.
std::string userName(uid_t uid)
{
    char buffer[1024];
    passwd entry {};
    passwd *found = nullptr;
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return std::to_string(uid);
    return found->pw_name;
}

// What a user refused the device at path can do. Joining the device's group helps only where
// that group may read and write it; root's group is never suggested (its members get far more
// than a serial port). Otherwise the device is its owner's alone, and a udev rule is the way to
// give it to a group.
std::string permissionHint(const std::string &path)
{
    struct stat st
    {
    };
    const bool known = ::stat(path.c_str(), &st) == 0;
    const std::string group = known ? groupName(st.st_gid) : std::string();
    const bool groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (known && st.st_gid != 0 && !group.empty() && groupMayUse)
        return "; to use the port, the user must be in the group that owns the device (" + group
            + "): sudo usermod -aG " + group + " $USER, then log in again";
    const std::string owner = known ? " (" + userName(st.st_uid) + ")" : std::string();
    return "; the device is open to its owner" + owner
        + " only: a udev rule can give it to a group of yours (the user guide has an example)";
}

} // namespace

std::string posixPortPath(const char *portName)
{
    const std::string name = portName ? portName : "";
    const int number = comPortNumber(name);
    return number > 0 ? "/dev/ttyS" + std::to_string(number - 1) : name;
}

namespace serial_native {

std::intptr_t open(const char *portName, std::uint32_t baudRate, bool assertDtr,
    std::uint32_t readTimeoutConstant, int &error)
{
    const std::string path = posixPortPath(portName);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return InvalidHandle;
    }
    // The flock refuses a second holder even to root, who can open past TIOCEXCL; a terminal
    // is also what the Win32 backend's GetCommTimeouts check asks for.
    termios probe {};
    struct stat opened
    {
    };
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &probe) != 0 || ioctl(fd, TIOCEXCL) != 0
        || fstat(fd, &opened) != 0) {
        error = errno;
        ::close(fd);
        return InvalidHandle;
    }
    auto *line = new (std::nothrow)
        PosixLine { fd, 0, path, opened.st_dev, opened.st_ino, opened.st_rdev, {}, 0, 0 };
    if (!line) {
        error = ENOMEM;
        ::close(fd);
        return InvalidHandle;
    }
    const std::uint32_t wait = readTimeoutConstant + ByteTimeoutMs;
    line->readWaitMs = wait > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(wait);
    configureLine(fd, baudRate);
    setModemLines(fd, assertDtr);
    requestLowLatency(fd);
    return reinterpret_cast<std::intptr_t>(line);
}

Transfer readByte(std::intptr_t handle, std::uint8_t &byte, int &error)
{
    PosixLine *line = lineOf(handle);
    if (line->pendingAt < line->pendingEnd) {
        byte = line->pending[line->pendingAt++];
        return Transfer::Done;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(line->readWaitMs);
    for (;;) {
        const Wait wait = waitFor(line->fd, POLLIN, deadline, error);
        if (wait != Wait::Ready)
            return wait == Wait::TimedOut ? Transfer::Nothing : Transfer::LineLost;
        const ssize_t n = ::read(line->fd, line->pending, sizeof line->pending);
        if (n > 0) {
            byte = line->pending[0];
            line->pendingAt = 1;
            line->pendingEnd = static_cast<std::uint8_t>(n);
            return Transfer::Done;
        }
        if (n == 0) {
            error = 0; // end of file: a terminal's way of saying it hung up
            return Transfer::LineLost;
        }
        if (errno == EAGAIN || errno == EINTR)
            continue;
        if (meansDeviceGone(errno)) {
            error = errno;
            return Transfer::LineLost;
        }
        // Any other error fails the byte when its wait would have ended, so no caller spins.
        std::this_thread::sleep_until(deadline);
        return Transfer::Nothing;
    }
}

Transfer writeSome(std::intptr_t handle, const std::uint8_t *data, std::uint32_t count,
    std::uint32_t &written, int &error)
{
    written = 0;
    const PosixLine *line = lineOf(handle);
    const auto deadline
        = Clock::now() + std::chrono::milliseconds(ByteTimeoutMs + WriteTimeoutConstantMs);
    // The line is nearly always writable: write at once, and wait for room only when the
    // non-blocking write finds none.
    for (;;) {
        const ssize_t n = ::write(line->fd, data, count);
        if (n > 0) {
            written = static_cast<std::uint32_t>(n);
            return Transfer::Done;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && meansDeviceGone(errno)) {
            error = errno;
            return Transfer::LineLost;
        }
        if (n == 0 || errno != EAGAIN)
            return Transfer::Nothing;
        // Full: wait for room, then try again.
        const Wait wait = waitFor(line->fd, POLLOUT, deadline, error);
        if (wait != Wait::Ready)
            return wait == Wait::TimedOut ? Transfer::Nothing : Transfer::LineLost;
    }
}

bool lineGone(std::intptr_t handle, int &error)
{
    const PosixLine *line = lineOf(handle);
    // A hang-up that no transfer has met yet.
    pollfd pfd { line->fd, 0, 0 };
    if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        error = pollError(pfd.revents);
        return true;
    }
    // The path must still name the device that was opened: an unplugged adapter's node goes
    // away (or, replugged, becomes another device), and so does a link to a pseudo-terminal.
    struct stat now
    {
    };
    if (::stat(line->path.c_str(), &now) != 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ENXIO && errno != ENODEV)
            return false; // cannot tell (a permission change on a folder, say): keep the line
        error = errno;
        return true;
    }
    if (now.st_dev != line->device || now.st_ino != line->inode || now.st_rdev != line->rdev) {
        error = ENODEV;
        return true;
    }
    return false;
}

void purge(std::intptr_t handle)
{
    PosixLine *line = lineOf(handle);
    line->pendingAt = line->pendingEnd = 0;
    tcflush(line->fd, TCIOFLUSH);
}

void close(std::intptr_t handle)
{
    PosixLine *line = lineOf(handle);
    // A pseudo-terminal keeps its exclusive flag while its master stays open; drop it so the
    // port can be opened again after this close.
    ioctl(line->fd, TIOCNXCL);
    ::close(line->fd);
    delete line;
}

std::string devicePath(const char *portName)
{
    return posixPortPath(portName);
}

std::string describeError(int error, const char *portName)
{
    if (error == 0)
        return "the line hung up";
    // A COM name is shown with the device it stands for.
    const std::string path = posixPortPath(portName);
    std::string text = path != (portName ? portName : "") ? path + ": " : std::string();
    // The flock's refusal: its own text ("Resource temporarily unavailable") would mislead.
    if (error == EWOULDBLOCK)
        return text + "another program holds the port";
    text += std::strerror(error);
    if (error == EBUSY)
        return text + " (another program holds the port)";
    if (error == EACCES || error == EPERM) {
        text += permissionHint(path);
    } else if (error == ENOTTY) {
        text += " (not a serial port)";
    }
    return text;
}

} // namespace serial_native
