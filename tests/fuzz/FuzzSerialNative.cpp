// The serial_native backend of FuzzPort: the bytes a real line would carry come from the
// fuzzer's input, and nothing waits. Single-threaded, like the harness that drives it.
#include "FuzzPort.h"

#include "SerialNative.h"

#include <cstring>

namespace {
struct Line
{
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::size_t next = 0;
    int replyBudget = -1;
    bool refuseWrites = false;
    // The first used entries are this request's exchanges; the rest are kept for reuse.
    std::vector<fuzz_port::Exchange> exchanges;
    std::size_t used = 0;
};

Line line;
constexpr std::intptr_t FuzzHandle = 1;

void startExchange()
{
    if (line.used == line.exchanges.size())
        line.exchanges.emplace_back();
    fuzz_port::Exchange &next = line.exchanges[line.used++];
    next.written.clear();
    next.read.clear();
}

fuzz_port::Exchange &current()
{
    if (line.used == 0)
        startExchange();
    return line.exchanges[line.used - 1];
}
} // namespace

namespace fuzz_port {

void load(const std::uint8_t *data, std::size_t size)
{
    line.data = data;
    line.size = size;
    line.next = 0;
    line.replyBudget = -1;
    line.refuseWrites = false;
    line.used = 0;
}

bool take(std::uint8_t &byte)
{
    if (line.next >= line.size)
        return false;
    byte = line.data[line.next++];
    return true;
}

void setLine(int replyBytes, bool refuseWrites)
{
    line.replyBudget = replyBytes;
    line.refuseWrites = refuseWrites;
}

std::size_t exchangeCount()
{
    return line.used;
}

const Exchange &exchange(std::size_t index)
{
    return line.exchanges[index];
}

void clearExchanges()
{
    line.used = 0;
}

} // namespace fuzz_port

namespace serial_native {

std::intptr_t open(const char *portName, std::uint32_t, bool, std::uint32_t)
{
    return std::strcmp(portName, fuzz_port::PortName) == 0 ? FuzzHandle : InvalidHandle;
}

bool readByte(std::intptr_t, std::uint8_t &byte)
{
    if (line.replyBudget == 0 || !fuzz_port::take(byte))
        return false;
    if (line.replyBudget > 0)
        --line.replyBudget;
    current().read.push_back(byte);
    return true;
}

bool writeByte(std::intptr_t, std::uint8_t byte)
{
    if (line.refuseWrites)
        return false;
    current().written.push_back(byte);
    return true;
}

void purge(std::intptr_t)
{
    startExchange();
}

void close(std::intptr_t) { }

} // namespace serial_native
