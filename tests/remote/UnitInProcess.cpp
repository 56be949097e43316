// The serial_native backend of UnitInProcess. Used from one thread, the test's.
#include "UnitInProcess.h"

#include "SerialNative.h"

#include <cstring>
#include <deque>

namespace {
constexpr std::intptr_t UnitHandle = 7;

// Null until attach. open refuses while it is null, so writeSome relies on a successful open
// before it.
EmulatedUnit *theUnit = nullptr;
std::deque<std::uint8_t> replies;
} // namespace

void unit_in_process::attach(EmulatedUnit &unit)
{
    theUnit = &unit;
    replies.clear();
}

namespace serial_native {

std::intptr_t open(const char *portName, std::uint32_t, bool, std::uint32_t, int &error)
{
    // Set before the check, so a refused open reports 2 and only a successful one clears it.
    error = 2; // no such device
    if (!theUnit || !portName || std::strcmp(portName, unit_in_process::PortName) != 0)
        return InvalidHandle;
    error = 0;
    return UnitHandle;
}

Transfer readByte(std::intptr_t, std::uint8_t &byte, int &)
{
    if (replies.empty())
        return Transfer::Nothing;
    byte = replies.front();
    replies.pop_front();
    return Transfer::Done;
}

Transfer writeSome(
    std::intptr_t, const std::uint8_t *data, std::uint32_t count, std::uint32_t &written, int &)
{
    // The unit answers within this call, so its replies are queued before the write returns. Chunk
    // boundaries vanish: chunks of 2 and 3 bytes become five readByte calls.
    for (const EmulatedUnit::ReplyChunk &chunk : theUnit->consume(data, count))
        replies.insert(replies.end(), chunk.bytes.begin(), chunk.bytes.end());
    written = count;
    return Transfer::Done;
}

bool lineGone(std::intptr_t, int &)
{
    return false;
}

void purge(std::intptr_t)
{
    replies.clear();
}

// Unread replies outlive a close; purge or attach drops them.
void close(std::intptr_t) { }

std::string devicePath(const char *portName)
{
    return portName ? portName : "";
}

std::string describeError(int, const char *)
{
    return "no such unit";
}

} // namespace serial_native
