// The emulated display unit's firmware, fed bytes directly: frames found among stray bytes and
// split across reads, acknowledgement texts and reply bytes, the drawing of each opcode on the
// framebuffer (an ASCII-art fixture), text wrap and clipping, indicators in their columns,
// picture block placement, the key source, scripted replies and seeded faults.
#include "EmulatedUnit.h"
#include "Fonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = EmulatedUnit::Clock;
using std::chrono::milliseconds;

Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A frame with its length byte and checksum filled in.
Bytes frame(char opcode, const Bytes &args = {})
{
    Bytes f { 0x01, static_cast<std::uint8_t>(args.size() + 4), static_cast<std::uint8_t>(opcode) };
    f.insert(f.end(), args.begin(), args.end());
    f.push_back(EmulatedUnit::checksum(f.data(), f.size()));
    return f;
}

Bytes textFrame(int font, int row, int column, const std::string &s)
{
    return frame('T',
        cat({ static_cast<std::uint8_t>(font), static_cast<std::uint8_t>(row),
                static_cast<std::uint8_t>(column) },
            text(s)));
}

// All reply bytes, chunk delays ignored.
Bytes flatten(const std::vector<EmulatedUnit::ReplyChunk> &chunks)
{
    Bytes all;
    for (const auto &c : chunks)
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return all;
}

Bytes feed(EmulatedUnit &unit, const Bytes &bytes, Clock::time_point at = Clock::now())
{
    return flatten(unit.consume(bytes.data(), bytes.size(), at));
}

// The part of the ASCII art from (column, row), width by height.
std::vector<std::string> crop(const std::string &art, int column, int row, int width, int height)
{
    std::vector<std::string> lines;
    for (int y = row; y < row + height; ++y)
        lines.push_back(art.substr(static_cast<std::size_t>(y) * 123 + column, width));
    return lines;
}

int setDots(const EmulatedUnit &unit, int column, int row, int width, int height)
{
    int n = 0;
    for (int y = row; y < row + height; ++y)
        for (int x = column; x < column + width; ++x)
            n += unit.dot(x, y) ? 1 : 0;
    return n;
}

struct ExchangeRow
{
    const char *name;
    void (*setup)(EmulatedUnit &);
    Bytes line;
    Bytes reply;
    std::string opcodes; // of the frames logged, in order ('?' for a rejected candidate)
    std::uint64_t stray;
};

void nothing(EmulatedUnit &) { }

TEST(EmulatedUnitTest, AnswersEveryFrameWholeOrSplitAcrossReads)
{
    const ExchangeRow rows[] = {
        { "clear", nothing, { 0x01, 0x04, 0x43, 0x48 }, text("48\r"), "C", 0 },
        { "read key while held", [](EmulatedUnit &u) { u.holdKey(0x02730C00, 1); },
            { 0x01, 0x04, 0x69, 0x6E }, cat(text("6E\r"), { 0x02, 0x73, 0x0C, 0x00 }), "i", 0 },
        { "read key with none", nothing, { 0x01, 0x04, 0x69, 0x6E },
            cat(text("6E\r"), { 0xFF, 0xFF, 0xFF, 0xFF }), "i", 0 },
        { "temperature of sensor 0", [](EmulatedUnit &u) { u.setTemperature(0, -5); },
            { 0x01, 0x05, 0x66, 0x00, 0x6C }, cat(text("6C\r"), { 0xFB }), "f", 0 },
        { "sensor byte 9 reads sensor 1", [](EmulatedUnit &u) { u.setTemperature(1, 30); },
            frame('f', { 9 }), cat(text("75\r"), { 30 }), "f", 0 },
        { "raw PLAY text before a frame", nothing, cat(text("PLAY\n\r"), frame('C')), text("48\r"),
            "C", 6 },
        { "stray start byte before a frame", nothing, cat({ 0x01 }, frame('Y')), text("5E\r"), "Y",
            1 },
        { "damaged frame is not answered", nothing, cat({ 0x01, 0x04, 0x43, 0x49 }, frame('Y')),
            text("5E\r"), "?Y", 4 },
        { "checksum below 0x10 keeps two digits", nothing, frame('F', { 0xB4 }), text("00\r"), "F",
            0 },
        { "unknown opcode is acknowledged", nothing, { 0x01, 0x04, 0x51, 0x56 }, text("56\r"), "Q",
            0 },
    };
    for (const ExchangeRow &row : rows) {
        for (bool split : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (split ? ", byte by byte" : ", one read"));
            EmulatedUnit unit;
            row.setup(unit);
            Bytes reply;
            if (split) {
                for (std::uint8_t b : row.line)
                    reply = cat(reply, feed(unit, { b }));
            } else {
                reply = feed(unit, row.line);
            }
            EXPECT_EQ(reply, row.reply);
            std::string opcodes;
            for (const auto &f : unit.frames())
                opcodes += f.checksumOk ? f.opcode : '?';
            EXPECT_EQ(opcodes, row.opcodes);
            EXPECT_EQ(unit.strayByteCount(), row.stray);
        }
    }
}

TEST(EmulatedUnitTest, AcknowledgementReadsBackAsTheChecksumWithPercentX)
{
    for (int sum = 0; sum < 256; ++sum) {
        const std::string ack = EmulatedUnit::ackText(static_cast<std::uint8_t>(sum));
        ASSERT_EQ(ack.size(), 3u);
        unsigned value = 0;
        ASSERT_EQ(std::sscanf(ack.c_str(), "%x", &value), 1) << ack;
        EXPECT_EQ(value, static_cast<unsigned>(sum));
    }
}

TEST(EmulatedUnitTest, LogRecordsTheWholeFrameAndItsFate)
{
    EmulatedUnit unit;
    const Bytes f = textFrame(1, 3, 30, "Mute ");
    const auto before = Clock::now();
    feed(unit, f);
    feed(unit, { 0x01, 0x04, 0x43, 0x00 });
    const auto log = unit.frames();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].bytes,
        (Bytes { 0x01, 0x0C, 0x54, 0x01, 0x03, 0x1E, 0x4D, 0x75, 0x74, 0x65, 0x20, 0x3E }));
    EXPECT_EQ(log[0].opcode, 'T');
    EXPECT_TRUE(log[0].acknowledged);
    EXPECT_EQ(log[0].reply, text("3E\r"));
    EXPECT_GE(log[0].time, before);
    EXPECT_EQ(log[0].number, 1u);
    EXPECT_FALSE(log[1].checksumOk);
    EXPECT_FALSE(log[1].acknowledged);
    EXPECT_EQ(log[1].fate, EmulatedUnit::AckFate::BadChecksum);
    EXPECT_EQ(unit.frameCount(), 2u);
    EXPECT_EQ(unit.takeFrames().size(), 2u);
    EXPECT_TRUE(unit.frames().empty());
    EXPECT_EQ(unit.frameCount(), 2u);
}

TEST(EmulatedUnitTest, StalePartialFrameIsGivenUpAndSearchedAgain)
{
    const auto t0 = Clock::now();
    {
        // A stray start byte and a big length byte would swallow the frame that follows later.
        EmulatedUnit unit;
        EXPECT_TRUE(feed(unit, { 0x01, 0x50 }, t0).empty());
        EXPECT_EQ(feed(unit, frame('C'), t0 + milliseconds(150)), text("48\r"));
        EXPECT_EQ(unit.strayByteCount(), 2u);
    }
    {
        // The same, with the real frame already inside the stale candidate: tick() finds it.
        EmulatedUnit unit;
        EXPECT_TRUE(feed(unit, cat({ 0x01, 0x50 }, frame('C')), t0).empty());
        EXPECT_TRUE(unit.hasPartialFrame());
        EXPECT_TRUE(flatten(unit.tick(t0 + milliseconds(50))).empty());
        EXPECT_EQ(flatten(unit.tick(t0 + milliseconds(150))), text("48\r"));
        EXPECT_FALSE(unit.hasPartialFrame());
    }
}

TEST(EmulatedUnitTest, DrawingMatchesTheFixture)
{
    EmulatedUnit unit;
    feed(unit, textFrame(0, 0, 0, "Hi"));
    feed(unit, frame('c', { 4, 16, 2 }));
    feed(unit, frame('z', { 0, 20, 7, 20, 1 }));
    feed(unit, frame('z', { 3, 20, 3, 20, 0 }));
    feed(unit, frame('z', { 0, 22, 3, 25, 1 }));
    // "Hi" in font 0, a circle of radius 2 around (4, 16), a vertical line with one dot
    // cleared again in colour 0, and a diagonal.
    const std::vector<std::string> expected = {
        "#...#...#...........#.#...",
        "#...#...............#..#..",
        "#...#..##......###..#...#.",
        "#####...#.....#...#......#",
        "#...#...#.....#...#.#.....",
        "#...#...#.....#...#.#.....",
        "#...#..###.....###..#.....",
        "....................#.....",
    };
    const std::string art = unit.asciiArt();
    ASSERT_EQ(art.size(), 32u * 123u);
    EXPECT_EQ(crop(art, 0, 0, 26, 8), expected);
    EXPECT_EQ(setDots(unit, 26, 0, 96, 32) + setDots(unit, 0, 8, 26, 24), 0) << art;

    feed(unit, frame('C'));
    EXPECT_EQ(setDots(unit, 0, 0, 122, 32), 0);
}

TEST(EmulatedUnitTest, TextCellsWrapClipAndOverwrite)
{
    // Font 0 carries a 40-character title onto the second text row: character 20 starts row 1.
    const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    EmulatedUnit unit;
    feed(unit, textFrame(0, 0, 0, title));
    EmulatedUnit reference;
    feed(reference, textFrame(0, 1, 0, title.substr(20)));
    feed(reference, textFrame(0, 0, 0, title.substr(0, 20)));
    EXPECT_EQ(unit.asciiArt(), reference.asciiArt());
    EXPECT_EQ(setDots(unit, 0, 16, 122, 16), 0);

    // The other fonts stop at the right edge.
    EmulatedUnit clipped;
    feed(clipped, textFrame(1, 0, 114, "WXYZ"));
    EXPECT_GT(setDots(clipped, 114, 0, 8, 8), 0);
    EXPECT_EQ(setDots(clipped, 0, 8, 122, 24), 0);

    // Rows and fonts outside 0-3 draw nothing; cells are opaque, so a shorter text replaces
    // the start of a longer one and leaves its end.
    EmulatedUnit lcd;
    feed(lcd, textFrame(0, 4, 0, "X"));
    feed(lcd, textFrame(4, 0, 0, "X"));
    EXPECT_EQ(setDots(lcd, 0, 0, 122, 32), 0);
    feed(lcd, textFrame(0, 2, 0, "88:88/ 3:12"));
    feed(lcd, textFrame(0, 2, 0, " 1:05"));
    EmulatedUnit expected;
    feed(expected, textFrame(0, 2, 0, " 1:05/ 3:12"));
    EXPECT_EQ(lcd.asciiArt(), expected.asciiArt());
}

TEST(EmulatedUnitTest, EveryFontDrawsEveryPrintableAndLatin1Character)
{
    std::vector<int> codes;
    for (int c = 0x21; c <= 0x7E; ++c)
        codes.push_back(c);
    for (int c = 0xA1; c <= 0xFF; ++c)
        codes.push_back(c);
    for (int font = 0; font < 4; ++font) {
        const fonts::Glyph blank = fonts::glyph(font, ' ');
        std::set<fonts::Glyph> seen;
        for (int c : codes) {
            const fonts::Glyph g = fonts::glyph(font, static_cast<std::uint8_t>(c));
            EXPECT_NE(g, blank) << "font " << font << " code 0x" << std::hex << c;
            EXPECT_TRUE(seen.insert(g).second) << "font " << font << " code 0x" << std::hex << c
                                               << " looks like another character";
        }
    }
    // The degree sign is a small ring in the upper half of the cell.
    const fonts::Glyph degree = fonts::glyph(0, 0xB0);
    EXPECT_EQ(degree[5] | degree[6] | degree[7], 0);
}

// The screens stack texts on adjacent text rows (the clock's time in font 3 over its date, the
// time of day in font 2 over the stream line), so every font leaves its cell's last row blank.
TEST(EmulatedUnitTest, EveryFontKeepsARowOfLineSpacing)
{
    const std::set<int> reachingBelow = { 0xB8, 0xC7, 0xE7 }; // the cedilla and its letters
    for (int font = 0; font < 4; ++font) {
        for (int c = 0; c < 256; ++c) {
            const fonts::Glyph g = fonts::glyph(font, static_cast<std::uint8_t>(c));
            EXPECT_EQ(g[7] != 0, reachingBelow.count(c) == 1)
                << "font " << font << " code 0x" << std::hex << c;
        }
    }
    EmulatedUnit unit;
    feed(unit, textFrame(3, 0, 0, " 10:08.30  "));
    feed(unit, textFrame(3, 1, 0, " 5/03/2026 "));
    EXPECT_EQ(setDots(unit, 0, 7, 122, 1), 0);
    EXPECT_GT(setDots(unit, 0, 0, 122, 7), 0);
    EXPECT_GT(setDots(unit, 0, 8, 122, 7), 0);
}

TEST(EmulatedUnitTest, IndicatorsStayInTheirColumnsAndGrowWithTheValue)
{
    struct Row
    {
        char opcode;
        int row, column, width;
        int reach; // the last column a full value fills
    };
    for (const Row &r : { Row { 'b', 3, 99, 23, 121 }, Row { 'y', 2, 70, 22, 90 } }) {
        SCOPED_TRACE(std::string(1, r.opcode));
        int previous = -1;
        for (int value : { 0, 64, 128, 255 }) {
            EmulatedUnit unit;
            // Text on both sides must survive the indicator.
            feed(unit, textFrame(0, r.row, r.column - 6, "8"));
            feed(unit, textFrame(0, r.row, r.column + r.width, "8"));
            const int around = setDots(unit, 0, 0, 122, 32);
            feed(unit,
                frame(r.opcode,
                    { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(r.row),
                        static_cast<std::uint8_t>(r.column) }));
            const int inside = setDots(unit, r.column, 8 * r.row, r.width, 8);
            EXPECT_EQ(setDots(unit, 0, 0, 122, 32) - inside, around) << "value " << value;
            EXPECT_GT(inside, previous) << "value " << value;
            previous = inside;
            // The full value reaches the indicator's last column.
            if (value == 255) {
                EXPECT_GT(setDots(unit, r.reach, 8 * r.row, 1, 8), 1);
            }
        }
    }
    // Redrawing with a lower value takes the fill back.
    EmulatedUnit unit;
    feed(unit, frame('b', { 255, 3, 99 }));
    feed(unit, frame('b', { 0, 3, 99 }));
    EmulatedUnit fresh;
    feed(fresh, frame('b', { 0, 3, 99 }));
    EXPECT_EQ(unit.asciiArt(), fresh.asciiArt());
}

TEST(EmulatedUnitTest, PictureBlockLandsInItsBandAndHalf)
{
    for (int index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        Bytes block(61, 0);
        block[0] = 0x01; // top dot of the block's first column
        block[60] = 0x80; // bottom dot of its last column
        EmulatedUnit unit;
        EXPECT_EQ(
            feed(unit, frame('P', cat({ static_cast<std::uint8_t>(index) }, block))).size(), 3u);
        const int band = index / 2;
        const int half = index % 2;
        EXPECT_TRUE(unit.dot(61 * half, 8 * band));
        EXPECT_TRUE(unit.dot(61 * half + 60, 8 * band + 7));
        EXPECT_EQ(setDots(unit, 0, 0, 122, 32), 2);
    }
    EmulatedUnit unit;
    EXPECT_EQ(feed(unit, frame('P', cat({ 8 }, Bytes(61, 0xFF)))).size(), 3u);
    EXPECT_EQ(setDots(unit, 0, 0, 122, 32), 0);
}

TEST(EmulatedUnitTest, LevelContrastAndRefreshAreKept)
{
    EmulatedUnit unit;
    EXPECT_EQ(unit.level(), 255);
    const auto revision = unit.revision();
    feed(unit, frame('F', { 16 }));
    feed(unit, frame('B', { 39 }));
    feed(unit, frame('Y'));
    feed(unit, frame('Y'));
    EXPECT_EQ(unit.level(), 16);
    EXPECT_EQ(unit.contrast(), 39);
    EXPECT_EQ(unit.refreshCount(), 2u);
    EXPECT_GT(unit.revision(), revision);
}

Bytes poll(EmulatedUnit &unit)
{
    const Bytes reply = feed(unit, frame('i'));
    return reply.size() == 7 ? Bytes(reply.begin() + 3, reply.end()) : reply;
}

const Bytes NoKey { 0xFF, 0xFF, 0xFF, 0xFF };

TEST(EmulatedUnitTest, HeldKeyRepeatsForItsPollsThenFallsSilent)
{
    EmulatedUnit unit;
    unit.holdKey(0x02018000, 3);
    const Bytes code { 0x02, 0x01, 0x80, 0x00 };
    const std::vector<Bytes> seen = { poll(unit), poll(unit), poll(unit), poll(unit), poll(unit) };
    EXPECT_EQ(seen, (std::vector<Bytes> { code, code, code, NoKey, NoKey }));
    EXPECT_EQ(unit.keyPollCount(), 5u);

    // A pressed key lasts until released and wins over a held count.
    unit.holdKey(0x02730C00, 1);
    unit.pressKey(0x88888804);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poll(unit), (Bytes { 0x88, 0x88, 0x88, 0x04 }));
    EXPECT_EQ(unit.lastReportedKey(), 0x88888804u);
    unit.releaseKey();
    EXPECT_EQ(poll(unit), (Bytes { 0x02, 0x73, 0x0C, 0x00 }));
    EXPECT_EQ(poll(unit), NoKey);

    // Requests the unit does not answer use up nothing of the hold.
    unit.holdKey(0x02730C00, 1);
    unit.setSilent(true);
    EXPECT_TRUE(poll(unit).empty());
    unit.setSilent(false);
    EXPECT_EQ(poll(unit), (Bytes { 0x02, 0x73, 0x0C, 0x00 }));
}

TEST(EmulatedUnitTest, ScriptedRepliesApplyToTheFramesThatFollow)
{
    EmulatedUnit unit;
    feed(unit, frame('C')); // before the rule: not counted by it
    unit.acknowledgeOnly({ 2 });
    EXPECT_TRUE(feed(unit, frame('C')).empty());
    EXPECT_EQ(feed(unit, frame('C')), text("48\r"));
    EXPECT_TRUE(feed(unit, frame('C')).empty());
    unit.clearScript();

    unit.queueAckText("6e\r");
    unit.queueAckText("   ");
    EXPECT_EQ(feed(unit, frame('i')), cat(text("6e\r"), NoKey));
    EXPECT_EQ(feed(unit, frame('C')), text("   "));
    EXPECT_EQ(feed(unit, frame('C')), text("48\r"));

    unit.dropReplyByte(6); // the last key byte
    EXPECT_EQ(feed(unit, frame('i')), cat(text("6E\r"), { 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(feed(unit, frame('i')).size(), 7u);

    unit.setSilent(true);
    const Bytes line = feed(unit, textFrame(0, 0, 0, "A"));
    EXPECT_TRUE(line.empty());
    EXPECT_GT(setDots(unit, 0, 0, 6, 8), 0); // carried out all the same
    const auto log = unit.frames();
    EXPECT_EQ(log.back().fate, EmulatedUnit::AckFate::Silent);
    EXPECT_FALSE(log.back().acknowledged);
}

// What a run of frames met: the fate and the reply of each.
std::vector<std::pair<EmulatedUnit::AckFate, Bytes>> runFaults(
    const EmulatedUnit::FaultConfig &config, int frames)
{
    EmulatedUnit unit;
    unit.setFaults(config);
    unit.holdKey(0x02730C00, frames);
    std::vector<std::pair<EmulatedUnit::AckFate, Bytes>> seen;
    for (int i = 0; i < frames; ++i) {
        feed(unit, i % 2 ? frame('i') : frame('f', { 0 }));
        const auto log = unit.frames();
        seen.emplace_back(log.back().fate, log.back().reply);
    }
    return seen;
}

TEST(EmulatedUnitTest, FaultsReplayFromTheirSeed)
{
    EmulatedUnit::FaultConfig config;
    config.seed = 42;
    config.lostAck = 0.1;
    config.lateAck = 0.1;
    config.wrongAck = 0.1;
    config.lostReplyByte = 0.1;
    const auto first = runFaults(config, 300);
    EXPECT_EQ(runFaults(config, 300), first);
    config.seed = 43;
    EXPECT_NE(runFaults(config, 300), first);

    std::set<EmulatedUnit::AckFate> fates;
    int shortReplies = 0;
    for (const auto &[fate, reply] : first) {
        fates.insert(fate);
        if (fate == EmulatedUnit::AckFate::Sent && reply.size() != 4 && reply.size() != 7)
            ++shortReplies;
    }
    EXPECT_EQ(fates.size(), 4u); // sent, lost, late and wrong all happened
    EXPECT_GT(shortReplies, 0);
}

TEST(EmulatedUnitTest, EachFaultDoesWhatItSays)
{
    const Bytes clear = frame('C');
    auto unitWith = [](double EmulatedUnit::FaultConfig::*which) {
        EmulatedUnit::FaultConfig config;
        config.*which = 1.0;
        config.lateDelay = milliseconds(180);
        auto unit = std::make_unique<EmulatedUnit>();
        unit->setFaults(config);
        return unit;
    };
    auto lost = unitWith(&EmulatedUnit::FaultConfig::lostAck);
    EXPECT_TRUE(lost->consume(clear.data(), clear.size()).empty());

    auto late = unitWith(&EmulatedUnit::FaultConfig::lateAck);
    const auto chunks = late->consume(clear.data(), clear.size());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].bytes, text("48\r"));
    EXPECT_EQ(chunks[0].delay, milliseconds(180));

    auto wrong = unitWith(&EmulatedUnit::FaultConfig::wrongAck);
    const Bytes ack = feed(*wrong, clear);
    unsigned value = 0;
    ASSERT_EQ(std::sscanf(std::string(ack.begin(), ack.end()).c_str(), "%x", &value), 1);
    EXPECT_NE(value, 0x48u);

    auto bytesLost = unitWith(&EmulatedUnit::FaultConfig::lostReplyByte);
    EXPECT_EQ(feed(*bytesLost, frame('i')), text("6E\r"));
    EXPECT_EQ(lost->unacknowledgedCount(), 1u);

    // On the way in: a lost byte never reaches the frame search, a flipped one reaches it changed.
    auto lostIn = unitWith(&EmulatedUnit::FaultConfig::lostIncomingByte);
    EXPECT_TRUE(feed(*lostIn, clear).empty());
    EXPECT_EQ(lostIn->frameCount(), 0u);
    EXPECT_FALSE(lostIn->hasPartialFrame());
    EXPECT_EQ(lostIn->lostIncomingCount(), clear.size());

    auto flippedIn = unitWith(&EmulatedUnit::FaultConfig::flippedIncomingByte);
    const Bytes textFrameBytes = textFrame(0, 0, 0, "AB");
    EXPECT_TRUE(feed(*flippedIn, textFrameBytes).empty());
    EXPECT_EQ(flippedIn->flippedIncomingCount(), textFrameBytes.size());
    for (const auto &record : flippedIn->frames())
        EXPECT_FALSE(record.checksumOk);
    EXPECT_EQ(flippedIn->asciiArt(), EmulatedUnit().asciiArt()) << "nothing was drawn";
}

} // namespace
