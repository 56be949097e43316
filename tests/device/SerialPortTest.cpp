// SerialPort over a real pseudo-terminal: opening (missing path, exclusive use, reopening, the
// reason of a failure), byte reads with their time-out and failure count, writes of text and of
// binary frames, a lost line and its reopening, and every operation on a port that is not open.
#include "SerialPort.h"
#include "ComPortName.h"
#include "PosixPortPath.h"
#include "PtyPair.h"
#include "SerialNative.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Every COMn, COM1 as much as COM12, is opened in the device namespace, which CreateFileA needs
// from COM10 on; a name the user already wrote in that form, and any other name, stays as it is.
TEST(Win32PortPath, ComNamesOpenInTheDeviceNamespaceOtherNamesStay)
{
    const struct
    {
        const char *name;
        const char *path;
    } rows[] = {
        { "COM1", "\\\\.\\COM1" },
        { "COM9", "\\\\.\\COM9" },
        { "COM10", "\\\\.\\COM10" },
        { "com12", "\\\\.\\com12" },
        { "COM256", "\\\\.\\COM256" },
        { "\\\\.\\COM12", "\\\\.\\COM12" },
        { "\\\\.\\NOSUCHPORT", "\\\\.\\NOSUCHPORT" },
        { "COM0", "COM0" },
        { "COM", "COM" },
        { "COM1x", "COM1x" },
        { "NOSUCHPORT", "NOSUCHPORT" },
        { "", "" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(win32PortPath(row.name), row.path) << row.name;
    EXPECT_EQ(win32PortPath(nullptr), "");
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

// Points link at target, replacing what was there.
bool pointLink(const std::string &link, const std::string &target)
{
    ::unlink(link.c_str());
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The ways a line goes while the port holds it: the far end hangs up, or the port's name stops
// naming the terminal that was opened (its node gone, or given to another device). Each is seen
// by a read, by a write and by lineLost() alone, before any transfer.
struct LossRow
{
    const char *name;
    std::function<void(PtyPair &pty, const std::string &link, PtyPair &other)> lose;
};

const LossRow LossRows[] = {
    { "far end hung up", [](PtyPair &pty, const std::string &, PtyPair &) { pty.closeMaster(); } },
    { "link removed",
        [](PtyPair &, const std::string &link, PtyPair &) { ::unlink(link.c_str()); } },
    { "link now names another terminal",
        [](PtyPair &, const std::string &link, PtyPair &other) {
            pointLink(link, other.slaveName());
        } },
};

enum class Probe { LineLostAlone, Read, Write };

TEST(SerialPortLostLine, EveryKindOfLossIsReportedAndTheDeadPortIsNotWaitedOn)
{
    for (const LossRow &row : LossRows) {
        for (const Probe probe : { Probe::LineLostAlone, Probe::Read, Probe::Write }) {
            SCOPED_TRACE(std::string(row.name) + ", probe " + std::to_string(int(probe)));
            TempDir dir;
            PtyPair pty, other;
            ASSERT_TRUE(pty.ok() && other.ok());
            const std::string link = dir.file("unit");
            ASSERT_TRUE(pointLink(link, pty.slaveName()));
            SerialPort port;
            ASSERT_EQ(openAsTheApplication(port, link), 1);
            EXPECT_FALSE(port.lineLost());

            row.lose(pty, link, other);
            if (probe == Probe::Read)
                port.readByte();
            else if (probe == Probe::Write)
                port.write("PLAY\n\r", 0);
            // A read or write that ran into a hang-up has already recorded it; the renamed
            // links show only to the check that lineLost makes.
            EXPECT_TRUE(port.lineLost());
            EXPECT_TRUE(port.isOpen()) << "the port stays open until its owner closes it";
            EXPECT_FALSE(port.errorText().empty());

            // From now on nothing waits on the dead line.
            const auto start = Clock::now();
            EXPECT_EQ(port.readByte(), 0);
            EXPECT_EQ(port.write("PLAY\n\r", 0), 0u);
            EXPECT_LT(Clock::now() - start, milliseconds(50));
            EXPECT_GE(port.failureCount(), 1);

            EXPECT_EQ(port.close(), 1);
            EXPECT_FALSE(port.lineLost());
        }
    }
}

TEST_F(SerialPortRead, SilenceIsNotALostLine)
{
    expectOneFailedRead(port);
    EXPECT_FALSE(port.lineLost());
    EXPECT_TRUE(port.errorText().empty());
    ASSERT_TRUE(pty.send({ 0x42 }));
    EXPECT_EQ(port.readByte(), 0x42);
}

TEST(SerialPortLostLine, ReopenFindsTheDeviceAgainOnceItsNameIsBack)
{
    TempDir dir;
    const std::string link = dir.file("unit");
    auto pty = std::make_unique<PtyPair>();
    ASSERT_TRUE(pty->ok() && pointLink(link, pty->slaveName()));
    SerialPort port;
    ASSERT_EQ(openAsTheApplication(port, link), 1);

    // Unplugged: the far end hangs up and the name goes.
    pty.reset();
    ::unlink(link.c_str());
    ASSERT_TRUE(port.lineLost());
    EXPECT_EQ(port.reopen(), -1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(port.errorText().find("No such file or directory"), std::string::npos)
        << port.errorText();

    // Plugged in again: a new terminal under the same name.
    PtyPair replugged;
    ASSERT_TRUE(replugged.ok() && pointLink(link, replugged.slaveName()));
    ASSERT_EQ(port.reopen(), 1);
    EXPECT_EQ(port.portName(), link);
    EXPECT_FALSE(port.lineLost());
    EXPECT_TRUE(port.errorText().empty());
    EXPECT_EQ(port.write("PLAY\n\r", 0), 6u);
    EXPECT_EQ(replugged.receive(6), (Bytes { 'P', 'L', 'A', 'Y', '\n', '\r' }));
    ASSERT_TRUE(replugged.send({ 0x07 }));
    EXPECT_EQ(port.readByte(), 0x07);
}

TEST(SerialPortLostLine, LosingAndReopeningLeaksNoDescriptor)
{
    TempDir dir;
    const std::string link = dir.file("unit");
    SerialPort port;
    int baseline = -1;
    for (int round = 0; round < 20; ++round) {
        PtyPair pty; // the far end, new in every round
        ASSERT_TRUE(pty.ok() && pointLink(link, pty.slaveName()));
        const int withFarEnd = openDescriptors();
        if (round == 0)
            baseline = withFarEnd;
        EXPECT_EQ(withFarEnd, baseline) << "round " << round;
        ASSERT_EQ(round == 0 ? openAsTheApplication(port, link) : port.reopen(), 1) << round;
        pty.closeMaster();
        port.readByte();
        ASSERT_TRUE(port.lineLost());
        port.close();
        EXPECT_EQ(openDescriptors(), withFarEnd - 1) << "round " << round; // master closed
    }
}

// What a failed open tells the user: the system's reason, for a COM name with the device it
// stands for, and for a device the user may not open, the group that owns it.
TEST(SerialPortOpen, FailureNamesTheSystemsReason)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort holder;
    ASSERT_EQ(openAsTheApplication(holder, pty.slaveName()), 1);
    const struct
    {
        std::string name;
        const char *reason;
    } rows[] = {
        { "/nonexistent/pelox-port", "No such file or directory" },
        { "/dev/null", "not a serial port" },
        { pty.slaveName(), "another program holds the port" },
        { "COM250", "/dev/ttyS249: No such file or directory" },
    };
    for (const auto &row : rows) {
        SerialPort port;
        EXPECT_EQ(openAsTheApplication(port, row.name), -1) << row.name;
        EXPECT_NE(port.errorText().find(row.reason), std::string::npos)
            << row.name << ": " << port.errorText();
    }
}

// Root opens any device, so the refusal itself cannot be provoked here; its text can. A group is
// suggested only where it is not root's and may read and write the device; otherwise the text
// says the device is its owner's alone and points at a udev rule.
TEST(SerialPortOpen, RefusedDeviceSuggestsAGroupOnlyWhereJoiningItHelps)
{
    const group *dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr) << "Debian always has the dialout group";
    const struct
    {
        const char *name;
        gid_t group;
        mode_t mode;
        const char *expected; // in the text
        const char *never; // not in the text
    } rows[] = {
        { "dialout 0660", dialout->gr_gid, 0660,
            "the group that owns the device (dialout): sudo usermod -aG dialout $USER", "owner" },
        { "root:root 0600", 0, 0600, "the device is open to its owner (root) only: a udev rule",
            "usermod" },
        { "root group 0660", 0, 0660, "open to its owner (root) only", "usermod" },
        { "dialout read-only 0640", dialout->gr_gid, 0640, "open to its owner (root) only",
            "usermod" },
    };
    for (const auto &row : rows) {
        TempDir dir;
        const std::string device = dir.file("ttyFAKE");
        std::FILE *file = std::fopen(device.c_str(), "w");
        ASSERT_NE(file, nullptr) << device;
        std::fclose(file);
        if (::chown(device.c_str(), 0, row.group) != 0)
            GTEST_SKIP() << "giving a file to root and another group takes root";
        ASSERT_EQ(::chmod(device.c_str(), row.mode), 0) << row.name;
        const std::string text = serial_native::describeError(EACCES, device.c_str());
        EXPECT_NE(text.find("Permission denied"), std::string::npos) << row.name << ": " << text;
        EXPECT_NE(text.find(row.expected), std::string::npos) << row.name << ": " << text;
        EXPECT_EQ(text.find(row.never), std::string::npos) << row.name << ": " << text;
    }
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

// A write goes out at once while the line has room; on a full line it waits for room (the far
// end reading) and then sends the rest, in order, rather than failing or spinning.
TEST_F(SerialPortWrite, AFullLineIsWaitedOnAndTheFrameStillGoesOutWhole)
{
    std::uint8_t chunk[255];
    for (std::size_t i = 0; i < sizeof chunk; ++i)
        chunk[i] = static_cast<std::uint8_t>(i);
    // Nobody reads: the line fills up, and the write that meets the full line gives up.
    std::size_t queued = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::uint32_t sent = port.write(chunk, sizeof chunk);
        queued += sent;
        if (sent < sizeof chunk)
            break;
    }
    ASSERT_GT(queued, 0u);

    // The far end starts reading a little later; the frame waits for the room and goes out whole.
    const std::uint8_t frame[] = { 0x01, 0x05, 0x66, 0x00, 0x6C };
    std::vector<std::uint8_t> drained;
    std::thread reader([&] {
        std::this_thread::sleep_for(milliseconds(30));
        drained = pty.receive(queued + sizeof frame, std::chrono::seconds(5));
    });
    const auto start = Clock::now();
    EXPECT_EQ(port.write(frame, sizeof frame), sizeof frame);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    reader.join();
    ASSERT_GE(drained.size(), queued + sizeof frame);
    EXPECT_EQ(Bytes(drained.begin() + static_cast<std::ptrdiff_t>(queued),
                  drained.begin() + static_cast<std::ptrdiff_t>(queued + sizeof frame)),
        Bytes(frame, frame + sizeof frame));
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
