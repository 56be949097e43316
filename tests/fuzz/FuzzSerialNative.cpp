// The serial_native backend of FuzzPort: the bytes a real line would carry come from the
// fuzzer's input, and nothing waits. Single-threaded, like the harness that drives it.
#include "FuzzPort.h"

#include "SerialNative.h"

#include <cstring>

namespace {
// The code a lost line reports, as a removed USB adapter gives EIO on Linux.
constexpr int LostLineError = 5;

struct Line
{
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::size_t next = 0;
    fuzz_port::LineSetting setting;
    bool lost = false;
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
    line.setting = LineSetting();
    line.lost = false;
    line.used = 0;
}

bool take(std::uint8_t &byte)
{
    if (line.next >= line.size)
        return false;
    byte = line.data[line.next++];
    return true;
}

void setLine(const LineSetting &setting)
{
    line.setting = setting;
    line.lost = line.lost || setting.gone;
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

std::intptr_t open(const char *portName, std::uint32_t, bool, std::uint32_t, int &error)
{
    if (std::strcmp(portName, fuzz_port::PortName) != 0) {
        error = 2; // ENOENT
        return InvalidHandle;
    }
    line.lost = false;
    return FuzzHandle;
}

Transfer readByte(std::intptr_t, std::uint8_t &byte, int &error)
{
    if (line.lost) {
        error = LostLineError;
        return Transfer::LineLost;
    }
    if (line.setting.replyBytes == 0) {
        if (!line.setting.lost)
            return Transfer::Nothing;
        line.lost = true;
        error = LostLineError;
        return Transfer::LineLost;
    }
    if (!fuzz_port::take(byte))
        return Transfer::Nothing;
    if (line.setting.replyBytes > 0)
        --line.setting.replyBytes;
    current().read.push_back(byte);
    return Transfer::Done;
}

Transfer writeSome(std::intptr_t, const std::uint8_t *data, std::uint32_t count,
    std::uint32_t &written, int &error)
{
    written = 0;
    if (line.lost) {
        error = LostLineError;
        return Transfer::LineLost;
    }
    if (line.setting.refuseWrites || count == 0)
        return Transfer::Nothing;
    // A trickling line takes one byte per call, as the Win32 backend hands them over.
    written = line.setting.trickle ? 1 : count;
    current().written.insert(current().written.end(), data, data + written);
    return Transfer::Done;
}

bool lineGone(std::intptr_t, int &error)
{
    if (line.lost)
        error = LostLineError;
    return line.lost;
}

void purge(std::intptr_t)
{
    startExchange();
}

void close(std::intptr_t) { }

std::string devicePath(const char *portName)
{
    return portName;
}

std::string describeError(int error, const char *portName)
{
    return std::string(portName) + ": error " + std::to_string(error);
}

} // namespace serial_native
