// FuzzPort: a serial port backend whose line is a fuzzer's input. The port named "fuzz" opens;
// each byte it reads is the next byte of the loaded input, and the harness takes its own choices
// (which request, its arguments) from the same bytes, so one input scripts a whole conversation.
// Per request the harness sets how the line behaves: after how many reply bytes trouble starts
// (silence, or the line lost as when the unit is unplugged), whether written bytes are refused
// or taken one per call, and whether the device is already gone before any byte moves. Every
// exchange (the bytes written and read between two purges) is recorded for the harness to check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_port {

constexpr const char *PortName = "fuzz";

struct Exchange
{
    std::vector<std::uint8_t> written;
    std::vector<std::uint8_t> read;
};

struct LineSetting
{
    int replyBytes = -1; // bytes read before the trouble starts; negative: no trouble
    bool lost = false; // the trouble is a lost line, not silence
    bool refuseWrites = false;
    bool trickle = false; // a write takes one byte per call
    bool gone = false; // the device is gone already: the port's own check finds it
};

// Starts a new conversation on these bytes (not copied: they must outlive it).
void load(const std::uint8_t *data, std::size_t size);
// The next byte for the harness itself; false once the input is used up.
bool take(std::uint8_t &byte);
// How the line behaves for the request about to run. A line once lost stays lost until the port
// is opened again.
void setLine(const LineSetting &setting);
// The exchanges since the last clearExchanges(), oldest first. Their storage is kept from one
// request and one input to the next, so a long run spends its time in the code under test.
std::size_t exchangeCount();
const Exchange &exchange(std::size_t index);
void clearExchanges();

} // namespace fuzz_port
