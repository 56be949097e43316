// SerialPort: the platform-independent half of the serial port. It keeps the failure count, takes
// the port's recursive lock in every operation, and turns the byte-level native calls of
// SerialNative.h into the operations the display unit code uses: a write that hands over one byte
// per native call and gives up when the port stops taking bytes, a read that counts every byte
// that did not come, and a purge that also forgets earlier failures.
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
    m_handle
        = serial_native::open(portName ? portName : "", baudRate, assertDtr, readTimeoutConstant);
    return isOpen() ? 1 : -1;
}

std::uint8_t SerialPort::readByte()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::uint8_t byte = 0;
    if (!isOpen() || !serial_native::readByte(m_handle, byte)) {
        ++m_failures;
        return 0;
    }
    return byte;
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
    if (isOpen())
        serial_native::purge(m_handle);
    m_failures = 0;
}

std::uint32_t SerialPort::write(const void *data, std::uint8_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!isOpen())
        return 0;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    std::uint32_t toSend = length;
    if (toSend == 0)
        toSend
            = bytes ? static_cast<std::uint8_t>(std::strlen(static_cast<const char *>(data))) : 0;

    std::uint32_t sent = 0;
    int fruitless = 0;
    while (sent < toSend && fruitless < MaxFruitlessWrites) {
        if (serial_native::writeByte(m_handle, bytes[sent])) {
            ++sent;
            fruitless = 0;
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
    return 1;
}

bool SerialPort::isOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_handle != serial_native::InvalidHandle;
}
