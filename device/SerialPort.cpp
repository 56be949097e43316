// SerialPort: the platform-independent half of the serial port. It keeps the failure count, takes
// the port's recursive lock in every operation, and turns the byte-level native calls of
// SerialNative.h into the operations the display unit code uses: a write that hands the bytes to
// the native call until all are taken and gives up when the port stops taking them, a read that
// counts every byte that did not come, and a purge that also forgets earlier failures. It also
// keeps the lost-line state: the first transfer or check that finds the device gone records why,
// and from then on the port does no more I/O until it is closed, so a caller is never held up by a
// dead line.
#include "SerialPort.h"

#include "SerialNative.h"

#include <cstring>

namespace {

// A write gives up after this many consecutive native calls that took no byte. Each such call
// already waits for the port's write time-out (about 110 ms), so a dead port costs a writer at
// most a third of a second per write.
constexpr int MaxFruitlessWrites = 3;

} // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

int SerialPort::open(
    const char *portName, std::uint32_t baudRate, bool assertDtr, std::uint32_t readTimeoutConstant)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (isOpen())
        close();
    m_name = portName ? portName : "";
    m_baudRate = baudRate;
    m_assertDtr = assertDtr;
    m_readTimeoutConstant = readTimeoutConstant;
    int error = 0;
    m_handle = serial_native::open(m_name.c_str(), baudRate, assertDtr, readTimeoutConstant, error);
    m_error = isOpen() ? std::string() : serial_native::describeError(error, m_name.c_str());
    m_errorCode = isOpen() ? 0 : error;
    if (isOpen())
        noteAnswer();
    return isOpen() ? 1 : -1;
}

int SerialPort::reopen()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::string name = m_name;
    return open(name.c_str(), m_baudRate, m_assertDtr, m_readTimeoutConstant);
}

int SerialPort::openAs(const char *portName)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return open(portName, m_baudRate, m_assertDtr, m_readTimeoutConstant);
}

std::uint8_t SerialPort::readByte()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::uint8_t byte = 0;
    int error = 0;
    const serial_native::Transfer result = isOpen() && !m_lost
        ? serial_native::readByte(m_handle, byte, error)
        : serial_native::Transfer::Nothing;
    if (result == serial_native::Transfer::Done)
        return byte;
    if (result == serial_native::Transfer::LineLost)
        noteLost(error);
    ++m_failures;
    return 0;
}

std::int32_t SerialPort::failureCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_failures;
}

void SerialPort::clearFailures()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_failures = 0;
}

void SerialPort::purge()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (isOpen() && !m_lost)
        serial_native::purge(m_handle);
    m_failures = 0;
}

std::uint32_t SerialPort::write(const void *data, std::uint8_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!isOpen() || m_lost)
        return 0;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    std::uint32_t toSend = length;
    if (toSend == 0)
        toSend
            = bytes ? static_cast<std::uint8_t>(std::strlen(static_cast<const char *>(data))) : 0;

    std::uint32_t sent = 0;
    int fruitless = 0;
    while (sent < toSend && fruitless < MaxFruitlessWrites) {
        int error = 0;
        std::uint32_t written = 0;
        const serial_native::Transfer result
            = serial_native::writeSome(m_handle, bytes + sent, toSend - sent, written, error);
        if (result == serial_native::Transfer::Done) {
            sent += written;
            fruitless = 0;
        } else if (result == serial_native::Transfer::LineLost) {
            noteLost(error);
            break;
        } else {
            ++fruitless;
        }
    }
    return sent;
}

int SerialPort::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (isOpen()) {
        serial_native::close(m_handle);
        m_handle = serial_native::InvalidHandle;
    }
    m_lost = false;
    return 1;
}

bool SerialPort::isOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_handle != serial_native::InvalidHandle;
}

bool SerialPort::lineLost()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!isOpen())
        return false;
    int error = 0;
    if (!m_lost && serial_native::lineGone(m_handle, error))
        noteLost(error);
    return m_lost;
}

std::string SerialPort::portName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_name;
}

std::string SerialPort::devicePath() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return serial_native::devicePath(m_name.c_str());
}

std::chrono::steady_clock::duration SerialPort::unansweredFor() const
{
    const auto since = m_unansweredSince.load(std::memory_order_relaxed);
    const auto last = m_lastUnanswered.load(std::memory_order_relaxed);
    return since == 0 ? std::chrono::steady_clock::duration::zero()
                      : std::chrono::steady_clock::duration(last - since);
}

void SerialPort::noteAnswer()
{
    m_unansweredSince.store(0, std::memory_order_relaxed);
}

void SerialPort::noteUnanswered()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto last = m_lastUnanswered.load(std::memory_order_relaxed);
    const auto gap
        = std::chrono::duration_cast<std::chrono::steady_clock::duration>(UnansweredRunGap).count();
    if (m_unansweredSince.load(std::memory_order_relaxed) == 0 || now - last > gap)
        m_unansweredSince.store(now, std::memory_order_relaxed);
    m_lastUnanswered.store(now, std::memory_order_relaxed);
}

std::string SerialPort::errorText() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_error;
}

int SerialPort::errorCode() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_errorCode;
}

void SerialPort::noteLost(int error)
{
    if (m_lost)
        return;
    m_lost = true;
    m_error = serial_native::describeError(error, m_name.c_str());
    m_errorCode = error;
}
