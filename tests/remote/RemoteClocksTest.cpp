// The clock screens on the emulator: what the analog clock erases and draws when a minute or an
// hour turns, its texts and temperature, and the digital clock's once-a-second writes.
#include "ClockHands.h"
#include "LoopRig.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 5), QTime(h, m, s));
}

std::string line(const HandTip &tip, int colour)
{
    return "z15,106," + std::to_string(tip.row) + "," + std::to_string(tip.column) + ","
        + std::to_string(colour);
}

std::string hourHand(int h, int m, int colour)
{
    return line(handTip(hourHandAngle(h, m), HourHandLength), colour);
}
std::string minuteHand(int m, int colour)
{
    return line(handTip(minuteHandAngle(m), MinuteHandLength), colour);
}
std::string secondHand(int s, int colour)
{
    return line(handTip(secondHandAngle(s), SecondHandLength), colour);
}

// Starts the loop with the clock at start, enters mode with its key and waits for the first
// painting that shows firstText.
void enterMode(
    LoopRig &rig, const QDateTime &start, std::uint32_t modeKey, const std::string &firstText)
{
    rig.openWinamp();
    rig.clock.set(start);
    rig.attach();
    rig.start();
    ASSERT_NE(rig.pressOnce(modeKey), std::string::npos);
    ASSERT_TRUE(rig.waitForFrame(firstText));
}

// Moves the clock to time and returns the log index of the cycle's text showing it, once the
// cycle after it has begun.
std::size_t turnTo(LoopRig &rig, const QDateTime &time, const std::string &text)
{
    const std::size_t from = rig.frames().size();
    rig.clock.set(time);
    if (!rig.waitForFrame(text, from) || !rig.waitForPolls(2))
        return std::string::npos;
    return findFrom(rig.described(), text, from);
}

TEST(ClockScreens, MinuteChangeErasesTheOldMinuteAndSecondHandsOnly)
{
    LoopRig rig;
    enterMode(rig, at(10, 8, 59), 0x03000000, "T3,0,0| 10:08.59  ");
    const std::size_t turned = turnTo(rig, at(10, 9, 0), "T3,0,0| 10:09.00  ");
    ASSERT_NE(turned, std::string::npos);
    // On the LCD, once that cycle has painted (the end of the loop clears it): the tip of second
    // 59 is gone, the new second hand stands.
    ASSERT_TRUE(rig.waitForFrame("T3,3,0| +21\xB0"
                                 "C ",
        turned));
    const HandTip old = handTip(secondHandAngle(59), SecondHandLength);
    const HandTip now = handTip(secondHandAngle(0), SecondHandLength);
    EXPECT_FALSE(rig.unit.dot(old.column, old.row));
    EXPECT_TRUE(rig.unit.dot(now.column, now.row));
    EXPECT_TRUE(rig.unit.dot(106, 0)); // top of the face
    rig.stopAndWait();

    const auto d = rig.described();
    const std::vector<std::string> before = { "T3,0,0| 10:08.59  ", "T3,1,0| 5/03/2026 ",
        "c15,106,15", hourHand(10, 8, 1), minuteHand(8, 1), secondHand(59, 1), "f0",
        "T3,3,0| +21\xB0"
        "C " };
    const std::size_t last = turned - before.size() - 1; // the poll of the cycle sits between
    EXPECT_EQ(slice(d, last, before.size()), before);
    const std::vector<std::string> after
        = { "T3,0,0| 10:09.00  ", "T3,1,0| 5/03/2026 ", "c15,106,15", minuteHand(8, 0),
              secondHand(59, 0), hourHand(10, 9, 1), minuteHand(9, 1), secondHand(0, 1), "f0",
              "T3,3,0| +21\xB0"
              "C " };
    EXPECT_EQ(slice(d, turned, after.size()), after);
}

TEST(ClockScreens, HourChangeErasesTheHourHandOfTheLastCallBeforeIt)
{
    LoopRig rig;
    rig.unit.setTemperature(0, -5);
    enterMode(rig, at(10, 59, 59), 0x03000000, "T3,0,0| 10:59.59  ");
    const std::size_t turned = turnTo(rig, at(11, 0, 0), "T3,0,0| 11:00.00  ");
    ASSERT_NE(turned, std::string::npos);
    const std::size_t early = turnTo(rig, at(9, 5, 7), "T3,0,0|  9:05.07  ");
    ASSERT_NE(early, std::string::npos);
    rig.stopAndWait();

    const auto d = rig.described();
    const std::vector<std::string> after = { "T3,0,0| 11:00.00  ", "T3,1,0| 5/03/2026 ",
        "c15,106,15", hourHand(10, 59, 0), minuteHand(59, 0), secondHand(59, 0), hourHand(11, 0, 1),
        minuteHand(0, 1), secondHand(0, 1), "f0",
        "T3,3,0| -05\xB0"
        "C " };
    EXPECT_EQ(slice(d, turned, after.size()), after);
    EXPECT_EQ(d.at(early + 3), hourHand(11, 0, 0));
}

TEST(ClockScreens, EnteringTheAnalogClockErasesWithTheStoredValuesThenDrawsAll)
{
    LoopRig rig;
    enterMode(rig, at(10, 8, 30), 0x03000000, "T3,0,0| 10:08.30  ");
    // A temperature that cannot be read shows +00: every reply byte is lost from here on.
    const std::size_t from = rig.frames().size();
    EmulatedUnit::FaultConfig faults;
    faults.lostReplyByte = 1.0;
    rig.unit.setFaults(faults);
    ASSERT_TRUE(rig.waitForFrame("T3,3,0| +00\xB0"
                                 "C ",
        from));
    rig.stopAndWait();
    const auto d = rig.described();
    const std::size_t first = findFrom(d, "T3,0,0| 10:08.30  ");
    // The stored values start at 0:00:00.
    const std::vector<std::string> expected = { "T3,0,0| 10:08.30  ", "T3,1,0| 5/03/2026 ",
        "c15,106,15", hourHand(0, 0, 0), minuteHand(0, 0), secondHand(0, 0), hourHand(10, 8, 1),
        minuteHand(8, 1), secondHand(30, 1), "f0",
        "T3,3,0| +21\xB0"
        "C " };
    EXPECT_EQ(slice(d, first, expected.size()), expected);
    // The mode change comes right before, after the cycle's key poll.
    EXPECT_EQ(slice(d, first - 4, 4), (std::vector<std::string> { "i", "C", "Y", "F255" }));
}

TEST(ClockScreens, DigitalClockWritesOncePerSecondWithTheTemperature)
{
    LoopRig rig;
    enterMode(rig, at(12, 0, 5), 0x03C00000, "T3,0,41| 12:00.05 ");
    ASSERT_TRUE(rig.waitForPolls(4));
    rig.unit.setTemperature(0, -5);
    ASSERT_NE(turnTo(rig, at(12, 0, 6), "T3,0,41| 12:00.06 "), std::string::npos);
    ASSERT_TRUE(rig.waitForPolls(3));

    // A temperature that cannot be read shows +00: every reply byte is lost from here on.
    EmulatedUnit::FaultConfig faults;
    faults.lostReplyByte = 1.0;
    rig.unit.setFaults(faults);
    ASSERT_NE(turnTo(rig, at(12, 0, 7), "T3,0,41| 12:00.07 "), std::string::npos);
    ASSERT_TRUE(rig.waitForFrame("T3,2,60| +00 "));
    rig.stopAndWait();

    const auto d = rig.described();
    const std::size_t entry = findFrom(d, "B39");
    ASSERT_NE(entry, std::string::npos);
    EXPECT_EQ(slice(d, entry - 3, 7),
        (std::vector<std::string> {
            "C", "Y", "F255", "B39", "T3,0,41| 12:00.05 ", "f0", "T3,2,60| +21 " }));
    EXPECT_EQ(countOf(d, "B39"), 1u);
    EXPECT_EQ(countOf(d, "T3,0,41| 12:00.05 "), 1u);
    EXPECT_EQ(countOf(d, "T3,0,41| 12:00.06 "), 1u);
    EXPECT_EQ(countOf(d, "T3,2,60| -05 "), 1u);
    EXPECT_EQ(countOf(d, "T3,2,60| +00 "), 1u);
}

TEST(ClockScreens, DigitalClockEnteredInTheSameSecondWaitsForTheNext)
{
    LoopRig rig;
    enterMode(rig, at(12, 0, 5), 0x03000000, "T3,0,0| 12:00.05  ");
    const std::size_t from = rig.frames().size();
    ASSERT_NE(rig.pressOnce(0x03C00000), std::string::npos);
    ASSERT_TRUE(rig.waitForFrame("B39", from));
    ASSERT_TRUE(rig.waitForPolls(3));
    EXPECT_EQ(findFrom(rig.described(), "T3,0,41| 12:00.05 ", from), std::string::npos);
    ASSERT_NE(turnTo(rig, at(12, 0, 6), "T3,0,41| 12:00.06 "), std::string::npos);
    rig.stopAndWait();
}

} // namespace
