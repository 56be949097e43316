// FuzzPort: a serial port backend whose line is a fuzzer's input. The port named "fuzz" opens;
// each byte it reads is the next byte of the loaded input, and the harness takes its own choices
// (which request, its arguments) from the same bytes, so one input scripts a whole conversation.
// Per request the harness can make the line fall silent after a number of reply bytes and make
// it refuse written bytes. Every exchange (the bytes written and read between two purges) is
// recorded for the harness to check.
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

// Starts a new conversation on these bytes (not copied: they must outlive it).
void load(const std::uint8_t *data, std::size_t size);
// The next byte for the harness itself; false once the input is used up.
bool take(std::uint8_t &byte);
// For the request about to run: reads fail after replyBytes more bytes (negative: only at the
// end of the input), and every written byte is refused when refuseWrites is set.
void setLine(int replyBytes, bool refuseWrites);
// The exchanges since the last clearExchanges(), oldest first. Their storage is kept from one
// request and one input to the next, so a long run spends its time in the code under test.
std::size_t exchangeCount();
const Exchange &exchange(std::size_t index);
void clearExchanges();

} // namespace fuzz_port
