// The kernel32 serial port under Wine, on COM1 mapped to a pseudo-terminal that the Linux display
// unit emulator serves (run-with-emulator.sh starts it; cmake/test-stage-windows.sh maps COM1 and
// COM12 to its link and COM9 to a path that does not exist). The emulator holds the key 0x02730C00
// for one poll, then the remote is silent. run-with-emulator.sh also checks the frames that reached
// the emulator in the exchange case against DisplayUnitExchange.frames. The unplugging case runs
// under run-unplugged.sh instead, which stops the emulator once the test says it is connected and
// starts a new one on the same link after an outage.
#include "FakeWinampProcess.h"

#include "DisplayUnit.h"
#include "Pictures.h"
#include "SerialPort.h"
#include "SerialWin32Checks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

// COM12 is mapped to the same link as COM1. CreateFileA opens a port above COM9 only in the
// device namespace, \\.\COM12: the port makes that name from the plain one, and keeps the
// form a user may already have written.
TEST(Win32SerialPort, PortAboveNineOpensByItsPlainAndItsDeviceName)
{
    for (const char *name : { "COM12", "\\\\.\\COM12" }) {
        SerialPort port;
        ASSERT_EQ(port.open(name, 57600, true, 100), 1) << name;
        DisplayUnit unit(port);
        EXPECT_TRUE(unit.clearScreen(7)) << name;
        EXPECT_EQ(port.close(), 1) << name;
    }
}

BOOL WINAPI refusedGetCommState(HANDLE, LPDCB)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL WINAPI refusedClearCommError(HANDLE, LPDWORD, LPCOMSTAT)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

// Which check calls the played driver refuses.
struct Refusals
{
    bool state;
    bool clearError;
};

void playDriverThatRefuses(Refusals refused)
{
    serial_win32::CheckCalls calls = serial_win32::kernelCheckCalls();
    if (refused.state)
        calls.getCommState = refusedGetCommState;
    if (refused.clearError)
        calls.clearCommError = refusedClearCommError;
    serial_win32::setCheckCalls(calls);
}

// Puts kernel32's own check calls back when a case ends, passed or not.
struct KernelChecksAfterwards
{
    ~KernelChecksAfterwards() { serial_win32::setCheckCalls(serial_win32::kernelCheckCalls()); }
};

// A driver that refuses GetCommState or ClearCommError on a healthy port (some virtual and
// Bluetooth COM drivers do) still gives a usable port, and a check it refused at open is no sign
// of a lost line later; a check that it answered at open and then refuses still is one.
TEST(Win32SerialPort, CheckRefusedAtOpenIsNoSignOfALostLine)
{
    struct Row
    {
        const char *driver;
        Refusals atOpen;
        Refusals later;
        bool lost;
    };
    const Row rows[] = {
        { "refuses GetCommState", { true, false }, { true, false }, false },
        { "refuses ClearCommError", { false, true }, { false, true }, false },
        { "refuses both", { true, true }, { true, true }, false },
        { "stops answering GetCommState", { false, false }, { true, false }, true },
        { "stops answering ClearCommError", { false, false }, { false, true }, true },
        { "refuses ClearCommError, then GetCommState too", { false, true }, { true, true }, true },
    };
    KernelChecksAfterwards restore;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.driver);
        playDriverThatRefuses(row.atOpen);
        SerialPort port;
        ASSERT_EQ(port.open(LinkedPort, 57600, true, 100), 1) << "the port opens all the same";
        DisplayUnit unit(port);
        EXPECT_TRUE(unit.clearScreen(7));
        EXPECT_FALSE(port.lineLost());

        playDriverThatRefuses(row.later);
        EXPECT_EQ(port.lineLost(), row.lost);
        if (row.lost) {
            EXPECT_NE(port.errorText().find("error 1)"), std::string::npos)
                << "the refusal's code is the reason: " << port.errorText();
        } else {
            std::uint32_t key = 0;
            EXPECT_TRUE(unit.readKey(key, 7)) << "the unit still answers";
            EXPECT_TRUE(unit.putText("Wine", 1, 3, 90, 7));
            EXPECT_FALSE(port.lineLost());
            EXPECT_TRUE(port.errorText().empty()) << port.errorText();
        }
        EXPECT_EQ(port.close(), 1);
    }
}

// The lost line as the Win32 backend sees it through Wine: COM1's link disappears and its
// pseudo-terminal hangs up, then a new emulator makes the link again. The port must report the
// loss (a failed ReadFile or WriteFile, or ClearCommError / GetCommState refusing the handle),
// refuse to reopen while the link is missing, and reopen onto the new unit once it is back.
void unplugAndPlugBackIn()
{
    const char *connected = std::getenv("PELOX_WINE_CONNECTED");
    if (!connected)
        GTEST_SKIP() << "needs run-unplugged.sh, which unplugs the unit";
    using namespace std::chrono;
    SerialPort port;
    ASSERT_EQ(port.open(LinkedPort, 57600, true, 100), 1);
    DisplayUnit unit(port);
    ASSERT_TRUE(unit.clearScreen(7));
    std::fclose(std::fopen(connected, "w")); // the script unplugs the unit now

    // Exchanges go on until the port reports the line lost.
    const auto unplugged = steady_clock::now();
    int exchanges = 0;
    while (!port.lineLost() && steady_clock::now() - unplugged < seconds(20)) {
        unit.clearScreen(1);
        ++exchanges;
    }
    ASSERT_TRUE(port.lineLost()) << "Wine never reported the lost line (" << exchanges
                                 << " exchanges in 20 s)";
    std::printf("lost line reported after %d exchanges, %.0f ms: %s\n", exchanges,
        duration<double, std::milli>(steady_clock::now() - unplugged).count(),
        port.errorText().c_str());

    // Tried once a second, as the loop does, until the unit is back.
    port.close();
    int refused = 0;
    std::string refusal;
    const auto reopening = steady_clock::now();
    while (port.reopen() != 1 && steady_clock::now() - reopening < seconds(20)) {
        ++refused;
        refusal = port.errorText();
        std::this_thread::sleep_for(seconds(1));
    }
    ASSERT_TRUE(port.isOpen()) << "COM1 did not open again; last refusal: " << refusal;
    std::printf("reopened after %d refusals (%s)\n", refused, refusal.c_str());
    EXPECT_GE(refused, 1) << "the link was away for the outage";
    EXPECT_FALSE(port.lineLost());

    DisplayUnit replugged(port); // clears the new unit's LCD
    EXPECT_TRUE(replugged.putText("Wine", 1, 3, 90, 7));
    std::uint32_t key = 0;
    EXPECT_TRUE(replugged.readKey(key, 7));
    EXPECT_EQ(port.close(), 1);
}

TEST(Win32SerialPort, UnpluggedUnitIsReportedAndReopenedWhenItIsBack)
{
    unplugAndPlugBackIn();
}

// A driver that refuses both check calls from the start still shows the loss where it matters:
// the transfers fail (under Wine, WriteFile on the hung-up COM1).
TEST(Win32SerialPort, UnpluggedUnitIsReportedWhenTheDriverRefusesTheChecks)
{
    KernelChecksAfterwards restore;
    playDriverThatRefuses({ true, true });
    unplugAndPlugBackIn();
}

} // namespace
