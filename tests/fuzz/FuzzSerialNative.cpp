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
    std::vector<fuzz_port::Exchange> exchanges;
};

Line line;
constexpr std::intptr_t FuzzHandle = 1;

fuzz_port::Exchange &current()
{
    if (line.exchanges.empty())
        line.exchanges.emplace_back();
    return line.exchanges.back();
}
} // namespace

namespace fuzz_port {

void load(const std::uint8_t *data, std::size_t size)
{
    line = Line();
    line.data = data;
    line.size = size;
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

const std::vector<Exchange> &exchanges()
{
    return line.exchanges;
}

void clearExchanges()
{
    line.exchanges.clear();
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
    line.exchanges.emplace_back();
}

void close(std::intptr_t) { }

} // namespace serial_native
