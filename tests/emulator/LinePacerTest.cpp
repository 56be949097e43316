// The line timing rules on a made-up clock: at N baud a byte needs 10 / N s and waits for the
// line to be free, in both directions; the adapter's latency timer holds the bytes coming back
// until its time after the first of them, or until 62 are waiting; without pacing every byte
// passes at once.
#include "LinePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = LinePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const Clock::time_point T0 = Clock::time_point(std::chrono::seconds(1000));

// The time of count bytes on the line, 10 bits each (in whole nanoseconds a byte).
nanoseconds bytes(int count, std::uint32_t baud)
{
    return nanoseconds(10LL * 1000000000LL / baud * count);
}

// When each byte becomes ready for the application: the clock stepped in 10 us steps.
std::vector<Clock::time_point> readyTimes(LinePacer &pacer, Clock::time_point until)
{
    std::vector<Clock::time_point> times;
    for (Clock::time_point t = T0; t <= until; t += microseconds(10)) {
        const std::size_t n = pacer.ready(t).size();
        pacer.take(n);
        times.insert(times.end(), n, t);
    }
    return times;
}

TEST(LinePacerTest, BytesReachTheUnitOneByteTimeApartAfterTheLineIsFree)
{
    struct Case
    {
        std::uint32_t baud;
        int frameBytes;
    };
    for (const Case c : { Case { 9600, 4 }, Case { 57600, 66 }, Case { 300, 3 } }) {
        SCOPED_TRACE(c.baud);
        LinePacer pacer;
        pacer.setBaud(c.baud);
        const std::vector<std::uint8_t> frame(static_cast<std::size_t>(c.frameBytes), 0x55);
        pacer.received(frame.data(), frame.size(), T0);
        // A second write while the line is still busy queues behind the first.
        pacer.received(frame.data(), 1, T0 + bytes(1, c.baud) / 2);

        EXPECT_TRUE(pacer.arrived(T0 + bytes(1, c.baud) - nanoseconds(1)).empty());
        const Clock::time_point allIn = T0 + bytes(c.frameBytes, c.baud);
        const auto first = pacer.arrived(allIn - nanoseconds(1));
        EXPECT_EQ(first.size(), static_cast<std::size_t>(c.frameBytes - 1));
        const auto rest = pacer.arrived(allIn + bytes(1, c.baud));
        ASSERT_EQ(rest.size(), 2u);
        EXPECT_EQ(rest[0].at, allIn);
        EXPECT_EQ(rest[1].at, allIn + bytes(1, c.baud));
        Clock::time_point next;
        EXPECT_FALSE(pacer.nextEvent(next));
    }
}

TEST(LinePacerTest, ReplyBytesLeaveOneByteTimeApartAndQueueBehindEachOther)
{
    LinePacer pacer;
    pacer.setBaud(9600);
    const std::vector<std::uint8_t> ack { '6', 'E', '\r', 0xFF, 0xFF, 0xFF, 0xFF };
    pacer.send(ack, 1, T0);
    pacer.send({ '4', '8', '\r' }, 2, T0); // due at once but the line is busy
    Clock::time_point next;
    ASSERT_TRUE(pacer.nextEvent(next));
    EXPECT_EQ(next, T0 + bytes(1, 9600));

    EXPECT_TRUE(pacer.ready(T0 + bytes(1, 9600) - nanoseconds(1)).empty());
    EXPECT_EQ(pacer.ready(T0 + bytes(3, 9600)).size(), 3u);
    EXPECT_TRUE(pacer.take(3).empty()) << "frame 1's reply is not complete yet";
    EXPECT_EQ(pacer.ready(T0 + bytes(7, 9600)).size(), 4u);
    EXPECT_EQ(pacer.take(4), std::vector<std::uint64_t> { 1 });
    EXPECT_EQ(pacer.ready(T0 + bytes(10, 9600) - nanoseconds(1)).size(), 2u);
    const auto last = pacer.ready(T0 + bytes(10, 9600));
    EXPECT_EQ(last, (std::vector<std::uint8_t> { '4', '8', '\r' }));
    EXPECT_EQ(pacer.take(3), std::vector<std::uint64_t> { 2 });
    EXPECT_EQ(pacer.backlog(), 0u);
}

TEST(LinePacerTest, LatencyTimerHoldsTheReplyFromItsFirstByteOrUntil62AreWaiting)
{
    struct Case
    {
        std::uint32_t baud;
        int replyBytes;
        // Expected release times, in bytes of wire time plus latencies, per group.
        std::vector<std::pair<int, Clock::duration>> groups; // (count, release time after T0)
    };
    const milliseconds latency(16);
    const Case cases[] = {
        // A key reply at 57600: all seven bytes together, 16 ms after the first was in.
        { 57600, 7, { { 7, bytes(1, 57600) + latency } } },
        // No pacing: the timer still holds them, from the moment they were ready.
        { 0, 7, { { 7, latency } } },
        // 100 bytes at 57600 (0.17 ms a byte): the first 62 go when the buffer is full, the rest
        // 16 ms after the 63rd was in.
        { 57600, 100, { { 62, bytes(62, 57600) }, { 38, bytes(63, 57600) + latency } } },
        // At 9600 (1.04 ms a byte) 16 ms take in 15 more bytes after the first.
        { 9600, 20, { { 16, bytes(1, 9600) + latency }, { 4, bytes(17, 9600) + latency } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " baud, " << c.replyBytes << " bytes");
        LinePacer pacer;
        pacer.setBaud(c.baud);
        pacer.setReplyLatency(latency);
        pacer.send(std::vector<std::uint8_t>(static_cast<std::size_t>(c.replyBytes), 0x20), 7, T0);
        const auto times = readyTimes(pacer, T0 + milliseconds(100));
        ASSERT_EQ(times.size(), static_cast<std::size_t>(c.replyBytes));
        std::size_t at = 0;
        for (const auto &[count, after] : c.groups) {
            for (int i = 0; i < count; ++i, ++at) {
                // Stepped in 10 us: never before its time, at most one step after.
                EXPECT_GE(times[at], T0 + after) << "byte " << at;
                EXPECT_LT(times[at], T0 + after + microseconds(10)) << "byte " << at;
            }
        }
    }
}

TEST(LinePacerTest, WithoutPacingEveryBytePassesAtOnce)
{
    LinePacer pacer;
    pacer.setBaud(0);
    const std::uint8_t frame[] = { 0x01, 0x04, 0x69, 0x6E };
    pacer.received(frame, sizeof frame, T0);
    const auto in = pacer.arrived(T0);
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in.back().at, T0);
    pacer.send({ '6', 'E', '\r' }, 3, T0);
    EXPECT_EQ(pacer.ready(T0).size(), 3u);
    // A refused write leaves the bytes at the front to be offered again.
    EXPECT_EQ(pacer.ready(T0 + milliseconds(5)).size(), 3u);
    EXPECT_EQ(pacer.take(3), std::vector<std::uint64_t> { 3 });
}

TEST(LinePacerTest, SettingsAreKeptInTheirRanges)
{
    LinePacer pacer;
    pacer.setBaud(50);
    EXPECT_EQ(pacer.baud(), LinePacer::MinBaud);
    pacer.setBaud(10000000);
    EXPECT_EQ(pacer.baud(), LinePacer::MaxBaud);
    pacer.setBaud(0);
    EXPECT_EQ(pacer.byteTime(), Clock::duration::zero());
    pacer.setReplyLatency(milliseconds(1000));
    EXPECT_EQ(pacer.replyLatency(), milliseconds(LinePacer::MaxReplyLatencyMs));
    pacer.setReplyLatency(milliseconds(-3));
    EXPECT_EQ(pacer.replyLatency(), milliseconds(0));
}

} // namespace
