// Fuzzing harness: the emulator's frame parser and the drawing it carries out. The input's first
// byte chooses the unit's set-up (line faults from a seed, those on the way in too, a held key);
// then come chunks, each a size byte, a byte of milliseconds since the chunk before and that many
// line bytes, fed to EmulatedUnit::consume as the link would, with a tick after every quiet gap. At
// the end the line goes quiet for good. Besides the sanitizers the parser's books must balance:
// every byte fed was lost on the way in, skipped as stray or part of exactly one frame with a good
// checksum; every logged frame is well formed and numbered in turn; a damaged one is never
// answered; each answer begins with the acknowledgement's hexadecimal text.
#include "EmulatedUnit.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace {
bool isHex(std::uint8_t c)
{
    return std::isxdigit(c) != 0;
}

void checkReplies(const std::vector<EmulatedUnit::ReplyChunk> &chunks)
{
    for (const auto &chunk : chunks) {
        fuzzCheck(!chunk.bytes.empty() && chunk.bytes.size() <= 3 + 4,
            "an answer is an acknowledgement and at most four reply bytes");
        fuzzCheck(chunk.bytes.size() < 2 || (isHex(chunk.bytes[0]) && isHex(chunk.bytes[1])),
            "an answer begins with hexadecimal digits");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    EmulatedUnit unit;
    const std::uint8_t setup = data[0];
    if (setup & 1) {
        EmulatedUnit::FaultConfig faults;
        faults.seed = setup;
        faults.lostAck = faults.lateAck = faults.wrongAck = faults.lostReplyByte = 0.05;
        if (setup & 4)
            faults.lostIncomingByte = faults.flippedIncomingByte = 0.02;
        unit.setFaults(faults);
    }
    if (setup & 2)
        unit.holdKey(0x02730C00u, setup >> 4);

    EmulatedUnit::Clock::time_point now {};
    std::size_t fed = 0;
    std::size_t i = 1;
    while (i + 2 <= size) {
        const std::size_t chunk = 1 + data[i] % 64;
        now += std::chrono::milliseconds(data[i + 1]);
        i += 2;
        checkReplies(unit.tick(now));
        const std::size_t n = std::min(chunk, size - i);
        checkReplies(unit.consume(data + i, n, now));
        fed += n;
        i += n;
    }
    checkReplies(unit.tick(now + std::chrono::seconds(1)));
    fuzzCheck(!unit.hasPartialFrame(), "a quiet line leaves no partial frame");

    const auto frames = unit.frames();
    fuzzCheck(frames.size() == unit.frameCount(), "every frame is in the log");
    std::size_t inGoodFrames = 0;
    std::uint64_t unacknowledged = 0;
    std::uint64_t keyPolls = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto &f = frames[k];
        fuzzCheck(f.number == k + 1, "frames are numbered in turn");
        fuzzCheck(f.bytes.size() >= 4 && f.bytes[0] == 0x01 && f.bytes[1] == f.bytes.size(),
            "a frame is a start byte, its length and at least an opcode and a checksum");
        const bool good
            = EmulatedUnit::checksum(f.bytes.data(), f.bytes.size() - 1) == f.bytes.back();
        fuzzCheck(f.checksumOk == good, "the checksum verdict is right");
        fuzzCheck(good || (f.reply.empty() && !f.acknowledged), "a damaged frame is not answered");
        if (good)
            inGoodFrames += f.bytes.size();
        unacknowledged += f.acknowledged ? 0 : 1;
        const bool answered
            = f.fate != EmulatedUnit::AckFate::Lost && f.fate != EmulatedUnit::AckFate::Silent;
        keyPolls += good && answered && f.opcode == 'i' ? 1 : 0;
    }
    fuzzCheck(unit.strayByteCount() + inGoodFrames + unit.lostIncomingCount() == fed,
        "every byte is stray, in one good frame, or lost on the way in");
    fuzzCheck(unit.unacknowledgedCount() == unacknowledged, "the unacknowledged count adds up");
    fuzzCheck(unit.keyPollCount() == keyPolls, "every answered key request polled the key source");
    fuzzCheck(unit.asciiArt().size() == 32 * 123, "the LCD is 32 lines of 122 dots");
    return 0;
}
