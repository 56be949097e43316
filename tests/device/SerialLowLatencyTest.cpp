// The POSIX SerialPort asks a real serial device for low latency when it opens it. No serial
// device can be assumed where the tests run, so the check runs only against the device named by
// PELOX_SERIAL_TEST_DEVICE (for example /dev/ttyUSB0 behind an FTDI adapter; the test clears the
// flag first and needs the right to change the port's settings). On a pseudo-terminal the
// request does not apply; every other serial port test opens one all the same.
#include "SerialPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The device's ASYNC_LOW_LATENCY flag: 1 set, 0 clear, -1 when the driver does not say.
int lowLatencyFlag(const std::string &device, bool clearFirst)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    serial_struct serial {};
    int flag = -1;
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        if (clearFirst) {
            serial.flags &= ~ASYNC_LOW_LATENCY;
            ::ioctl(fd, TIOCSSERIAL, &serial);
            ::ioctl(fd, TIOCGSERIAL, &serial);
        }
        flag = (serial.flags & ASYNC_LOW_LATENCY) ? 1 : 0;
    }
    ::close(fd);
    return flag;
}

TEST(SerialLowLatencyTest, RealDeviceIsSetToLowLatencyOnOpen)
{
    const char *device = std::getenv("PELOX_SERIAL_TEST_DEVICE");
    if (!device || !*device)
        GTEST_SKIP() << "set PELOX_SERIAL_TEST_DEVICE to a serial device to run this check";
    ASSERT_EQ(lowLatencyFlag(device, true), 0) << "the flag could not be cleared for the test";
    SerialPort port;
    ASSERT_EQ(port.open(device, 57600, true, 100), 1);
    EXPECT_EQ(lowLatencyFlag(device, false), 1);
    port.close();
}

} // namespace
