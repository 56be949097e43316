// SerialPort over a real pseudo-terminal: opening (missing path, exclusive use, reopening),
// byte reads with their time-out and failure count, writes of text and of binary frames, a
// hung-up line, and every operation on a port that is not open.
#include "SerialPort.h"
#include "PosixPortPath.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The application's settings: 57600 baud, DTR raised, 100 ms read constant (110 ms per byte).
int openAsTheApplication(SerialPort &port, const std::string &name)
{
    return port.open(name.c_str(), 57600, true, 100);
}

// One read that gets no byte: it gives up after about the 110 ms wait (generous bounds), yields 0
// and raises the failure count by one.
void expectOneFailedRead(SerialPort &port)
{
    const std::int32_t before = port.failureCount();
    const auto start = Clock::now();
    EXPECT_EQ(port.readByte(), 0);
    const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_GE(waited.count(), 100);
    EXPECT_LT(waited.count(), 1000);
    EXPECT_EQ(port.failureCount(), before + 1);
}

// A pseudo-terminal whose slave the port has opened with the application's settings; the test
// plays the unit on the master.
class OpenPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(openAsTheApplication(port, pty.slaveName()), 1);
    }

    PtyPair pty;
    SerialPort port;
};
using SerialPortRead = OpenPort;
using SerialPortWrite = OpenPort;

TEST(PosixPortPath, ComNamesMapToStandardPortsOtherNamesArePaths)
{
    const struct
    {
        const char *name;
        const char *path;
    } rows[] = {
        { "COM1", "/dev/ttyS0" },
        { "COM2", "/dev/ttyS1" },
        { "COM10", "/dev/ttyS9" },
        { "com3", "/dev/ttyS2" },
        { "/dev/ttyUSB0", "/dev/ttyUSB0" },
        { "/tmp/pelox-link", "/tmp/pelox-link" },
        { "COM", "COM" },
        { "COM0", "COM0" },
        { "COM1x", "COM1x" },
        { "", "" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(posixPortPath(row.name), row.path) << row.name;
    EXPECT_EQ(posixPortPath(nullptr), "");
}

TEST(SerialPortOpen, MissingPathOrNonTerminalFails)
{
    SerialPort port;
    EXPECT_EQ(openAsTheApplication(port, "/nonexistent/pelox-port"), -1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(openAsTheApplication(port, "/dev/null"), -1); // not a terminal
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortOpen, PortIsExclusiveAndCanBeOpenedAgainAfterClose)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort first;
    ASSERT_EQ(openAsTheApplication(first, pty.slaveName()), 1);

    SerialPort second;
    EXPECT_EQ(openAsTheApplication(second, pty.slaveName()), -1);
    EXPECT_FALSE(second.isOpen());

    EXPECT_EQ(first.close(), 1);
    EXPECT_EQ(openAsTheApplication(second, pty.slaveName()), 1);
}

TEST_F(SerialPortRead, BytesArriveInOrder)
{
    ASSERT_TRUE(pty.send({ 0x02, 0x00, 0xFF }));
    EXPECT_EQ(port.readByte(), 0x02);
    EXPECT_EQ(port.readByte(), 0x00);
    EXPECT_EQ(port.readByte(), 0xFF);
    EXPECT_EQ(port.failureCount(), 0);
}

TEST_F(SerialPortRead, SilentLineTimesOutAndCountsEachFailure)
{
    expectOneFailedRead(port);

    for (int i = 0; i < 4; ++i)
        port.readByte();
    EXPECT_EQ(port.failureCount(), 5);

    port.clearFailures();
    EXPECT_EQ(port.failureCount(), 0);
    port.readByte();
    port.purge();
    EXPECT_EQ(port.failureCount(), 0);
}

TEST_F(SerialPortRead, PurgeDropsBytesThatArrivedEarlier)
{
    ASSERT_TRUE(pty.send({ 'l', 'a', 't', 'e' }));
    // Once the first byte can be read the rest has come too; the purge must drop it.
    EXPECT_EQ(port.readByte(), 'l');
    port.purge();
    ASSERT_TRUE(pty.send({ 0x42 }));
    EXPECT_EQ(port.readByte(), 0x42);
}

TEST_F(SerialPortRead, HungUpLineFailsAfterTheWaitInsteadOfSpinning)
{
    pty.closeMaster();

    expectOneFailedRead(port);

    // Writing to it gives up instead of waiting for a reader that is gone.
    EXPECT_LT(port.write("PLAY\n\r", 0), 6u);
}

TEST_F(SerialPortWrite, TextAndFramesGoOutByteForByte)
{

    // Length 0: the text up to its NUL, the NUL not included, line feed kept as it is.
    EXPECT_EQ(port.write("PLAY\n\r", 0), 6u);
    EXPECT_EQ(pty.receive(6), (Bytes { 'P', 'L', 'A', 'Y', '\n', '\r' }));

    // An explicit length sends zero bytes too.
    const std::uint8_t frame[] = { 0x01, 0x05, 0x66, 0x00, 0x6C };
    EXPECT_EQ(port.write(frame, sizeof frame), 5u);
    EXPECT_EQ(pty.receive(5), Bytes(frame, frame + 5));

    EXPECT_EQ(port.write(nullptr, 0), 0u);
    EXPECT_EQ(port.write("", 0), 0u);
    EXPECT_TRUE(pty.receive(1, milliseconds(50)).empty());
}

TEST(SerialPortNotOpen, ReadCountsWriteSendsNothingPurgeAndCloseStillWork)
{
    SerialPort port;
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.readByte(), 0);
    EXPECT_EQ(port.readByte(), 0);
    EXPECT_EQ(port.failureCount(), 2);
    port.purge();
    EXPECT_EQ(port.failureCount(), 0);
    EXPECT_EQ(port.write("PLAY\n\r", 0), 0u);
    EXPECT_EQ(port.close(), 1);
    EXPECT_EQ(port.close(), 1);
}

} // namespace
