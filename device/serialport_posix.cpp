// The POSIX (termios) backend of SerialPort. It opens the port for exclusive use (TIOCEXCL plus
// an flock that even root cannot get past), puts the line in raw 57600-style 8N1 mode with no
// flow control, raises or drops DTR and drops RTS, and moves single bytes with poll() waits that
// mirror the Win32 backend's per-byte time-outs: 10 ms + the read time-out constant for a read,
// 110 ms for a write. A hung-up line reads as silence: the byte fails once the wait is over, so
// no caller can spin on it.
#include "PosixPortPath.h"
#include "SerialNative.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The per-byte multiplier and the write constant of the Win32 backend's time-outs.
constexpr int ByteTimeoutMs = 10;
constexpr int WriteTimeoutConstantMs = 100;

struct PosixLine
{
    int fd;
    int readWaitMs;
};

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

enum class Wait { Ready, TimedOut, HungUp };

using Clock = std::chrono::steady_clock;

Wait waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd { fd, events, 0 };
        const int n = poll(&pfd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::HungUp;
        if (n == 0)
            return Wait::TimedOut;
        if (pfd.revents & events)
            return Wait::Ready;
        return Wait::HungUp; // POLLHUP, POLLERR or POLLNVAL without the awaited event
    }
}

} // namespace

std::string posixPortPath(const char *portName)
{
    const std::string name = portName ? portName : "";
    const auto lower
        = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // "COM" in either case, then a number from 1 to 999 without a leading zero.
    const bool comName = name.size() >= 4 && name.size() <= 6 && lower(name[0]) == 'c'
        && lower(name[1]) == 'o' && lower(name[2]) == 'm' && name[3] != '0'
        && name.find_first_not_of("0123456789", 3) == std::string::npos;
    if (!comName)
        return name;
    return "/dev/ttyS" + std::to_string(std::stoi(name.substr(3)) - 1);
}

namespace serial_native {

std::intptr_t open(
    const char *portName, std::uint32_t baudRate, bool assertDtr, std::uint32_t readTimeoutConstant)
{
    const std::string path = posixPortPath(portName);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return InvalidHandle;
    // The flock refuses a second holder even to root, who can open past TIOCEXCL; a terminal
    // is also what the Win32 backend's GetCommTimeouts check asks for.
    termios probe {};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &probe) != 0
        || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return InvalidHandle;
    }
    auto *line = new (std::nothrow) PosixLine { fd, 0 };
    if (!line) {
        ::close(fd);
        return InvalidHandle;
    }
    const std::uint32_t wait = readTimeoutConstant + ByteTimeoutMs;
    line->readWaitMs = wait > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(wait);
    configureLine(fd, baudRate);
    setModemLines(fd, assertDtr);
    return reinterpret_cast<std::intptr_t>(line);
}

bool readByte(std::intptr_t handle, std::uint8_t &byte)
{
    const PosixLine *line = lineOf(handle);
    const auto deadline = Clock::now() + std::chrono::milliseconds(line->readWaitMs);
    for (;;) {
        const Wait wait = waitFor(line->fd, POLLIN, deadline);
        if (wait == Wait::TimedOut)
            return false;
        if (wait == Wait::Ready) {
            const ssize_t n = ::read(line->fd, &byte, 1);
            if (n == 1)
                return true;
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // Hung up (or read() at end of file): the byte fails when its wait would have ended.
        std::this_thread::sleep_until(deadline);
        return false;
    }
}

bool writeByte(std::intptr_t handle, std::uint8_t byte)
{
    const PosixLine *line = lineOf(handle);
    const auto deadline
        = Clock::now() + std::chrono::milliseconds(ByteTimeoutMs + WriteTimeoutConstantMs);
    for (;;) {
        if (waitFor(line->fd, POLLOUT, deadline) != Wait::Ready)
            return false;
        const ssize_t n = ::write(line->fd, &byte, 1);
        if (n == 1)
            return true;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        return false;
    }
}

void purge(std::intptr_t handle)
{
    tcflush(lineOf(handle)->fd, TCIOFLUSH);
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

} // namespace serial_native
