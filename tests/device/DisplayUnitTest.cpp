// DisplayUnit against the display unit emulator over a real pseudo-terminal: the bytes each
// operation puts on the line, replies, acknowledgement texts, retries against silent and
// half-silent units, pictures, the LCD contents after drawing, and two threads sharing one port.
#include "DisplayUnit.h"
#include "PicturePacker.h"
#include "SerialPort.h"

#include "EmulatedUnit.h"
#include "PtyLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class DisplayUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_link.start()) << m_link.error();
        ASSERT_EQ(m_port.open(m_link.path().c_str(), 57600, true, 100), 1);
    }

    // A unit bound to the port, with the clearScreen of its binding already out of the log.
    DisplayUnit &boundUnit()
    {
        m_display = std::make_unique<DisplayUnit>(m_port);
        waitForFrames(1);
        m_unit.clearFrames();
        return *m_display;
    }

    // The frame log once it holds count frames, or whatever it holds after two seconds.
    std::vector<EmulatedUnit::FrameRecord> waitForFrames(std::size_t count)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        auto frames = m_unit.frames();
        while (frames.size() < count && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(2));
            frames = m_unit.frames();
        }
        return frames;
    }

    std::vector<Bytes> frameBytes(std::size_t count)
    {
        std::vector<Bytes> bytes;
        for (const auto &frame : waitForFrames(count))
            bytes.push_back(frame.bytes);
        return bytes;
    }

    EmulatedUnit m_unit;
    PtyLink m_link { m_unit };
    SerialPort m_port;
    std::unique_ptr<DisplayUnit> m_display;
};

struct LineRow
{
    const char *label;
    std::function<bool(DisplayUnit &)> operation;
    Bytes expected;
};

Bytes textFrame(const std::string &text)
{
    Bytes frame { 0x01, static_cast<std::uint8_t>(text.size() + 7), 'T', 0, 0, 0 };
    for (char c : text)
        frame.push_back(static_cast<std::uint8_t>(c));
    unsigned sum = 0;
    for (std::uint8_t byte : frame)
        sum += byte;
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

TEST_F(DisplayUnitTest, BindingClearsTheScreen)
{
    m_unit.clearFrames();
    DisplayUnit display(m_port);
    EXPECT_EQ(frameBytes(1), (std::vector<Bytes> { { 0x01, 0x04, 0x43, 0x48 } }));
}

TEST_F(DisplayUnitTest, EachOperationPutsItsFrameOnTheLine)
{
    const std::string longest(DisplayUnit::MaxTextLength, 'W');
    std::int8_t temperature = 0;
    std::uint32_t key = 0;
    const LineRow rows[] = {
        { "clearScreen", [](DisplayUnit &d) { return d.clearScreen(7); },
            { 0x01, 0x04, 0x43, 0x48 } },
        { "readKey", [&](DisplayUnit &d) { return d.readKey(key, 7); },
            { 0x01, 0x04, 0x69, 0x6E } },
        { "readTemperature 0", [&](DisplayUnit &d) { return d.readTemperature(temperature, 0, 7); },
            { 0x01, 0x05, 0x66, 0x00, 0x6C } },
        { "readTemperature 9", [&](DisplayUnit &d) { return d.readTemperature(temperature, 9, 7); },
            { 0x01, 0x05, 0x66, 0x01, 0x6D } },
        { "putText Mute", [](DisplayUnit &d) { return d.putText("Mute ", 1, 3, 30, 7); },
            { 0x01, 0x0C, 0x54, 0x01, 0x03, 0x1E, 0x4D, 0x75, 0x74, 0x65, 0x20, 0x3E } },
        { "putText empty", [](DisplayUnit &d) { return d.putText(nullptr, 0, 0, 0, 7); },
            textFrame("") },
        { "putText 89", [&](DisplayUnit &d) { return d.putText(longest.c_str(), 0, 0, 0, 7); },
            textFrame(longest) },
        { "setLevel", [](DisplayUnit &d) { return d.setLevel(255, 7); },
            { 0x01, 0x05, 0x46, 0xFF, 0x4B } },
        { "commandY", [](DisplayUnit &d) { return d.commandY(7); }, { 0x01, 0x04, 0x59, 0x5E } },
        { "commandB", [](DisplayUnit &d) { return d.commandB(39, 7); },
            { 0x01, 0x05, 0x42, 0x27, 0x6F } },
        { "showVolume", [](DisplayUnit &d) { return d.showVolume(200, 3, 99, 7); },
            { 0x01, 0x07, 0x62, 0xC8, 0x03, 0x63, 0x98 } },
        { "showProgress", [](DisplayUnit &d) { return d.showProgress(128, 2, 70, 7); },
            { 0x01, 0x07, 0x79, 0x80, 0x02, 0x46, 0x49 } },
        { "drawCircle", [](DisplayUnit &d) { return d.drawCircle(15, 106, 15, 7); },
            { 0x01, 0x07, 0x63, 0x0F, 0x6A, 0x0F, 0xF3 } },
        { "drawLine", [](DisplayUnit &d) { return d.drawLine(15, 106, 7, 106, 1, 7); },
            { 0x01, 0x09, 0x7A, 0x0F, 0x6A, 0x07, 0x6A, 0x01, 0x6F } },
        { "arguments keep their low 8 bits", [](DisplayUnit &d) { return d.setLevel(0x1FF, 7); },
            { 0x01, 0x05, 0x46, 0xFF, 0x4B } },
    };
    DisplayUnit &display = boundUnit();
    for (const LineRow &row : rows) {
        m_unit.clearFrames();
        EXPECT_TRUE(row.operation(display)) << row.label;
        const auto frames = waitForFrames(1);
        ASSERT_EQ(frames.size(), 1u) << row.label;
        EXPECT_EQ(frames[0].bytes, row.expected) << row.label;
        EXPECT_TRUE(frames[0].acknowledged) << row.label;
    }
    EXPECT_EQ(textFrame(longest).size(), 96u);
    EXPECT_EQ(textFrame(longest)[1], 0x60);
}

TEST_F(DisplayUnitTest, TextLongerThanTheFrameBufferIsRefusedAndNothingIsSent)
{
    DisplayUnit &display = boundUnit();
    const std::string tooLong(DisplayUnit::MaxTextLength + 1, 'x');
    const auto start = Clock::now();
    EXPECT_FALSE(display.putText(tooLong.c_str(), 0, 0, 0, 7));
    EXPECT_LT(Clock::now() - start, milliseconds(100)); // no attempt was waited for
    // The next frame on the line is the first one after the refusal.
    EXPECT_TRUE(display.clearScreen(7));
    EXPECT_EQ(frameBytes(1), (std::vector<Bytes> { { 0x01, 0x04, 0x43, 0x48 } }));
    EXPECT_EQ(m_unit.strayByteCount(), 0u);
}

// A frame of 256 bytes cannot be sent: its length would not fit the 8-bit write length (which
// would then mean "up to the first NUL"). transact refuses it instead of sending something else.
TEST_F(DisplayUnitTest, TransactRefusesAFrameTooLongForTheLine)
{
    DisplayUnit &display = boundUnit();
    std::uint8_t frame[256] = { 0x01, 0xFF, 'T' };
    EXPECT_FALSE(display.transact(frame, 255));
    EXPECT_TRUE(display.commandY(7));
    EXPECT_EQ(frameBytes(1), (std::vector<Bytes> { { 0x01, 0x04, 0x59, 0x5E } }));
    EXPECT_EQ(m_unit.strayByteCount(), 0u);
}

TEST_F(DisplayUnitTest, ReadsKeyCodesAndTemperatures)
{
    DisplayUnit &display = boundUnit();
    m_unit.holdKey(0x02730C00, 1);
    std::uint32_t key = 0;
    EXPECT_TRUE(display.readKey(key, 7));
    EXPECT_EQ(key, 0x02730C00u);
    EXPECT_TRUE(display.readKey(key, 7)); // the remote went silent
    EXPECT_EQ(key, DisplayUnit::NoKey);

    m_unit.setTemperature(0, -5);
    m_unit.setTemperature(1, 30);
    std::int8_t temperature = 0;
    m_unit.clearFrames();
    EXPECT_TRUE(display.readTemperature(temperature, 0, 7));
    EXPECT_EQ(temperature, -5);
    const auto frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].reply.back(), 0xFB); // the byte on the line after the acknowledgement
    EXPECT_TRUE(display.readTemperature(temperature, 9, 7)); // only the low 3 bits are sent
    EXPECT_EQ(temperature, 30);
}

TEST_F(DisplayUnitTest, AcknowledgementTextsThatPassAndFail)
{
    const struct
    {
        const char *text;
        bool readKey; // checksum 0x6E instead of clearScreen's 0x48
        bool accepted;
    } rows[] = {
        { "48\r", false, true },
        { "148", false, true },
        { "048", false, true },
        { " 48", false, true },
        { "6e\r", true, true },
        { "6E\r", true, true },
        { "   ", false, false },
        { "xyz", false, false },
        { "49\r", false, false },
        { "6f\r", true, false },
        { "??\r", false, false },
    };
    DisplayUnit &display = boundUnit();
    for (const auto &row : rows) {
        m_unit.queueAckText(row.text);
        std::uint32_t key = 0;
        const bool ok = row.readKey ? display.readKey(key, 1) : display.clearScreen(1);
        EXPECT_EQ(ok, row.accepted) << '"' << row.text << '"';
        EXPECT_EQ(m_port.failureCount(), 0) << '"' << row.text << '"';
    }
}

TEST_F(DisplayUnitTest, MissingReplyByteFailsTheAttemptAndTheNextPurgeForgetsIt)
{
    DisplayUnit &display = boundUnit();
    // Index 6 is the fourth key byte (three acknowledgement bytes come first).
    m_unit.holdKey(0x11223344, 10);
    m_unit.dropReplyByte(6);
    std::uint32_t key = 0;
    EXPECT_FALSE(display.readKey(key, 1));
    EXPECT_EQ(key, DisplayUnit::NoKey);
    EXPECT_EQ(m_port.failureCount(), 1); // left raised until the next exchange

    EXPECT_TRUE(display.readKey(key, 1));
    EXPECT_EQ(key, 0x11223344u);

    // Within one operation: the failed attempt is followed by a good one.
    m_unit.clearFrames();
    m_unit.dropReplyByte(6);
    EXPECT_TRUE(display.readKey(key, 7));
    EXPECT_EQ(key, 0x11223344u);
    EXPECT_EQ(waitForFrames(2).size(), 2u);

    m_unit.dropReplyByte(3); // the only reply byte of 'f'
    std::int8_t temperature = 99;
    EXPECT_FALSE(display.readTemperature(temperature, 0, 1));
    EXPECT_EQ(temperature, 0);
}

TEST_F(DisplayUnitTest, RetriesUntilTheUnitAnswers)
{
    DisplayUnit &display = boundUnit();
    m_unit.acknowledgeOnly({ 3 });
    EXPECT_TRUE(display.clearScreen(7));
    // Every frame was on the line before clearScreen returned; none follows the success.
    EXPECT_EQ(waitForFrames(3).size(), 3u);
}

TEST_F(DisplayUnitTest, SilentUnitCostsOneWaitAndOnePausePerAttempt)
{
    DisplayUnit &display = boundUnit();
    m_unit.setSilent(true);
    const auto start = Clock::now();
    EXPECT_FALSE(display.clearScreen(1));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_GE(took.count(), 110);
    EXPECT_LT(took.count(), 1000);
    EXPECT_EQ(m_port.failureCount(), 0);
    EXPECT_EQ(waitForFrames(1).size(), 1u);

    std::uint32_t key = 0;
    EXPECT_FALSE(display.readKey(key, 2));
    EXPECT_EQ(key, DisplayUnit::NoKey);
    std::int8_t temperature = 99;
    EXPECT_FALSE(display.readTemperature(temperature, 0, 1));
    EXPECT_EQ(temperature, 0);
    EXPECT_EQ(waitForFrames(4).size(), 4u);
}

// 122 x 32 drawing: a border and a diagonal, so every block of the picture differs.
std::vector<std::string> pictureFixture()
{
    std::vector<std::string> lines(32, std::string(122, '.'));
    for (int x = 0; x < 122; ++x) {
        lines[0][x] = lines[31][x] = '#';
        lines[x * 31 / 121][x] = '#';
    }
    for (int y = 0; y < 32; ++y)
        lines[y][0] = lines[y][121] = '#';
    return lines;
}

picture_packer::Picture pack(const std::vector<std::string> &lines)
{
    const char *rows[32];
    for (int y = 0; y < 32; ++y)
        rows[y] = lines[y].c_str();
    return picture_packer::pack(rows);
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + '\n';
    return text;
}

TEST_F(DisplayUnitTest, PictureGoesOutLeftHalvesFirstAndLandsWhereDrawn)
{
    DisplayUnit &display = boundUnit();
    const auto lines = pictureFixture();
    const picture_packer::Picture picture = pack(lines);
    EXPECT_TRUE(display.putPicture(picture.data(), 7));

    const auto frames = waitForFrames(8);
    ASSERT_EQ(frames.size(), 8u);
    const int indices[8] = { 0, 2, 4, 6, 1, 3, 5, 7 };
    for (int k = 0; k < 8; ++k) {
        const Bytes &bytes = frames[k].bytes;
        ASSERT_EQ(bytes.size(), 66u);
        EXPECT_EQ((Bytes { bytes[0], bytes[1], bytes[2], bytes[3] }),
            (Bytes { 0x01, 0x42, 'P', static_cast<std::uint8_t>(indices[k]) }));
        EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end() - 1),
            Bytes(picture.begin() + 61 * k, picture.begin() + 61 * (k + 1)))
            << "stored block " << k;
    }
    EXPECT_EQ(m_unit.asciiArt(), joined(lines));
}

// The unit answers only the frames numbered in acknowledged: a block it does not answer is sent
// again on its own, at once, up to the attempt count, and the picture counts as shown only when
// every block was acknowledged.
TEST_F(DisplayUnitTest, UnacknowledgedPictureBlocksAreSentAgainOnTheirOwn)
{
    const struct
    {
        const char *label;
        std::set<std::uint64_t> acknowledged;
        bool result;
        std::vector<int> indices; // the block index of each frame on the line
    } rows[] = {
        { "third block answered on its second try", { 1, 2, 4, 5, 6, 7, 8, 9 }, true,
            { 0, 2, 4, 4, 6, 1, 3, 5, 7 } },
        { "third block never answered", { 1, 2, 10, 11, 12, 13, 14 }, false,
            { 0, 2, 4, 4, 4, 4, 4, 4, 4, 6, 1, 3, 5, 7 } },
    };
    DisplayUnit &display = boundUnit();
    const picture_packer::Picture picture = pack(pictureFixture());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        m_unit.clearFrames();
        m_unit.acknowledgeOnly(row.acknowledged);
        EXPECT_EQ(display.putPicture(picture.data(), 7), row.result);
        m_unit.clearScript();
        std::vector<int> indices;
        for (const auto &frame : waitForFrames(row.indices.size()))
            indices.push_back(frame.bytes.size() == 66 ? frame.bytes[3] : -1);
        EXPECT_EQ(indices, row.indices);
    }
}

TEST_F(DisplayUnitTest, PictureToASilentUnitMakesEveryAttemptAndFails)
{
    DisplayUnit &display = boundUnit();
    const picture_packer::Picture picture = pack(pictureFixture());
    m_unit.setSilent(true);
    EXPECT_FALSE(display.putPicture(picture.data(), 7));
    EXPECT_EQ(waitForFrames(56).size(), 56u);
}

// Faults on the way to the unit, three seeds each: 1 % of the bytes lost, or 0.5 % of them with a
// bit flipped. Every block that is not acknowledged is sent again, so the whole picture arrives
// and is reported so. (Two flips in one frame can cancel out in its sum checksum, which neither
// side can tell from a good frame: the flip rate is one at which that stays rare.)
struct IncomingFaultRow
{
    const char *label;
    double EmulatedUnit::FaultConfig::*fault;
    double rate;
    std::uint64_t seed;
};

class PictureThroughIncomingFaults : public DisplayUnitTest,
                                     public ::testing::WithParamInterface<IncomingFaultRow>
{
};

TEST_P(PictureThroughIncomingFaults, ArrivesWholeAndIsReportedSo)
{
    DisplayUnit &display = boundUnit();
    const auto lines = pictureFixture();
    const picture_packer::Picture picture = pack(lines);
    EmulatedUnit::FaultConfig faults;
    faults.seed = GetParam().seed;
    faults.*GetParam().fault = GetParam().rate;
    m_unit.setFaults(faults);

    const bool acknowledged = display.putPicture(picture.data(), 7);
    const std::uint64_t hits = m_unit.lostIncomingCount() + m_unit.flippedIncomingCount();
    m_unit.setFaults(EmulatedUnit::FaultConfig {});

    ASSERT_GT(hits, 0u) << "the faults must have hit the picture";
    EXPECT_TRUE(acknowledged);
    std::vector<std::string> shown;
    std::string art = m_unit.asciiArt();
    for (std::size_t at = 0; at < art.size(); at = art.find('\n', at) + 1)
        shown.push_back(art.substr(at, art.find('\n', at) - at));
    ASSERT_EQ(shown.size(), 32u);
    int wrongRows = 0;
    for (int y = 0; y < 32; ++y)
        wrongRows += shown[y] != lines[y] ? 1 : 0;
    EXPECT_EQ(wrongRows, 0) << "LCD rows wrong of 32, " << hits << " bytes hit";
}

constexpr auto LostIn = &EmulatedUnit::FaultConfig::lostIncomingByte;
constexpr auto FlippedIn = &EmulatedUnit::FaultConfig::flippedIncomingByte;

INSTANTIATE_TEST_SUITE_P(Seeded, PictureThroughIncomingFaults,
    ::testing::Values(IncomingFaultRow { "lost1", LostIn, 0.01, 1 },
        IncomingFaultRow { "lost2", LostIn, 0.01, 2 },
        IncomingFaultRow { "lost3", LostIn, 0.01, 3 },
        IncomingFaultRow { "flipped1", FlippedIn, 0.005, 1 },
        IncomingFaultRow { "flipped2", FlippedIn, 0.005, 2 },
        IncomingFaultRow { "flipped3", FlippedIn, 0.005, 3 }),
    [](const ::testing::TestParamInfo<IncomingFaultRow> &info) { return info.param.label; });

TEST_F(DisplayUnitTest, DrawingCommandsShowOnTheLcd)
{
    DisplayUnit &display = boundUnit();
    EXPECT_TRUE(display.drawLine(0, 0, 0, 11, 1, 7)); // top edge
    EXPECT_TRUE(display.drawLine(5, 0, 5, 11, 1, 7)); // bottom edge
    EXPECT_TRUE(display.drawLine(0, 0, 5, 0, 1, 7)); // left edge
    EXPECT_TRUE(display.drawLine(0, 11, 5, 11, 1, 7)); // right edge
    EXPECT_TRUE(display.drawLine(0, 0, 5, 5, 1, 7)); // diagonal
    EXPECT_TRUE(display.drawLine(0, 4, 5, 4, 0, 7)); // cleared again in colour 0
    EXPECT_TRUE(display.drawLine(7, 2, 7, 3, 1, 7));

    const std::vector<std::string> expected = {
        "####.#######", //
        "##.........#", //
        "#.#........#", //
        "#..#.......#", //
        "#..........#", //
        "####.#######", //
        "............", //
        "..##........", //
    };
    std::vector<std::string> lcd;
    const std::string art = m_unit.asciiArt();
    for (std::size_t at = 0; at < art.size(); at = art.find('\n', at) + 1)
        lcd.push_back(art.substr(at, art.find('\n', at) - at));
    ASSERT_EQ(lcd.size(), 32u);
    for (std::size_t y = 0; y < lcd.size(); ++y) {
        const std::string drawn = y < expected.size() ? expected[y] : "";
        EXPECT_EQ(lcd[y].substr(0, drawn.size()), drawn) << "row " << y;
        EXPECT_EQ(lcd[y].find('#', drawn.size()), std::string::npos) << "row " << y;
    }
}

// Two threads, each with its own DisplayUnit on the one port, plus raw writes between exchanges:
// every frame the unit saw is whole and acknowledged, so no byte of the other thread (and no raw
// text) landed inside an exchange.
TEST_F(DisplayUnitTest, TwoThreadsNeverInterleaveInsideAnExchange)
{
    boundUnit();
    constexpr int Rounds = 150;
    std::atomic<int> failures { 0 };
    m_unit.holdKey(0x01020304, 1000000);
    std::thread worker([&] {
        DisplayUnit display(m_port);
        std::uint32_t key = 0;
        for (int i = 0; i < Rounds; ++i) {
            if (!display.readKey(key, 7) || key != 0x01020304u)
                ++failures;
            if (!display.putText("worker thread text", 0, i % 4, 0, 7))
                ++failures;
        }
    });
    std::thread gui([&] {
        DisplayUnit display(m_port);
        const picture_packer::Picture picture = pack(pictureFixture());
        for (int i = 0; i < Rounds; ++i) {
            if (!display.drawLine(i % 32, 0, 31 - i % 32, 121, i % 2, 7))
                ++failures;
            if (i % 10 == 0 && !display.putPicture(picture.data(), 7))
                ++failures;
            if (m_port.write("PLAY\n\r", 0) != 6)
                ++failures;
        }
    });
    worker.join();
    gui.join();

    EXPECT_EQ(failures.load(), 0);
    const auto frames = m_unit.frames();
    const std::size_t expectedFrames = 2 + 2 * Rounds + Rounds + (Rounds / 10) * 8;
    EXPECT_EQ(frames.size(), expectedFrames);
    for (const auto &frame : frames) {
        EXPECT_TRUE(frame.checksumOk);
        EXPECT_TRUE(frame.acknowledged);
    }
    // A raw text still waiting in the output buffer is dropped by the next exchange's purge, so
    // not all of it need reach the unit; none of it may end up inside a frame.
    EXPECT_LE(m_unit.strayByteCount(), 6u * Rounds);
}

} // namespace
