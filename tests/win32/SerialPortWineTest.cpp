// The kernel32 serial port under Wine, on COM1 mapped to a pseudo-terminal that the Linux display
// unit emulator serves (run-with-emulator.sh starts it; cmake/test-stage-windows.sh maps COM1 to
// its link and COM9 to a path that does not exist). The emulator holds the key 0x02730C00 for one
// poll, then the remote is silent. run-with-emulator.sh also checks the frames that reached the
// emulator in the exchange case against DisplayUnitExchange.frames.
#include "FakeWinampProcess.h"

#include "DisplayUnit.h"
#include "Pictures.h"
#include "SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr const char *LinkedPort = "COM1";

TEST(Win32SerialPort, PortThatDoesNotExistFailsToOpen)
{
    for (const char *name : { "COM9", "NOSUCHPORT", "\\\\.\\NOSUCHPORT" }) {
        SerialPort port;
        EXPECT_EQ(port.open(name, 57600, true, 100), -1) << name;
        EXPECT_FALSE(port.isOpen()) << name;
    }
}

TEST(Win32SerialPort, EmptyReadGivesUpAfterAbout110Milliseconds)
{
    SerialPort port;
    ASSERT_EQ(port.open(LinkedPort, 57600, true, 100), 1);
    port.purge();
    using namespace std::chrono;
    for (int read = 1; read <= 3; ++read) {
        auto begin = steady_clock::now();
        EXPECT_EQ(port.readByte(), 0);
        double took = duration<double, std::milli>(steady_clock::now() - begin).count();
        std::printf("empty read %d took %.1f ms\n", read, took);
        EXPECT_EQ(port.failureCount(), read);
        EXPECT_GT(took, 80.0);
        EXPECT_LT(took, 1000.0);
    }
    EXPECT_EQ(port.close(), 1);
}

// Windows keeps a serial port to its first holder (share mode 0); Wine does not enforce that for
// serial devices, so there the second open succeeds. The check runs on Windows only.
TEST(Win32SerialPort, SecondHandleIsRefusedOnWindows)
{
    SerialPort first, second;
    ASSERT_EQ(first.open(LinkedPort, 57600, true, 100), 1);
    int result = second.open(LinkedPort, 57600, true, 100);
    if (runningUnderWine())
        GTEST_SKIP() << "Wine lets a second handle open a port that Windows keeps exclusive "
                        "(second open gave "
                     << result << ")";
    EXPECT_EQ(result, -1);
}

TEST(Win32SerialPort, DisplayUnitExchangesWithTheEmulator)
{
    SerialPort port;
    ASSERT_EQ(port.open(LinkedPort, 57600, true, 100), 1);
    DisplayUnit unit(port); // clears the LCD

    EXPECT_TRUE(unit.clearScreen(7));
    std::uint32_t key = 0;
    EXPECT_TRUE(unit.readKey(key, 7));
    EXPECT_EQ(key, 0x02730C00u);
    EXPECT_TRUE(unit.readKey(key, 7));
    EXPECT_EQ(key, DisplayUnit::NoKey) << "the key was held for one poll";

    EXPECT_TRUE(unit.putPicture(tvPicture, 7));
    EXPECT_EQ(port.write("PLAY\n\r", 0), 6u);
    EXPECT_TRUE(unit.putText("Wine", 1, 3, 90, 7)) << "raw text in between does not upset the unit";
    EXPECT_EQ(port.close(), 1);
}

} // namespace
