// Formatting of frame log entries; the fate names are one table.
#include "FrameLogText.h"

#include <cstdio>

namespace {

// Each byte becomes two digits and a space, which with the terminator just fills b; the last space
// is dropped, so 0x1B, 0x05 gives "1B 05" and no bytes give an empty string.
std::string hex(const std::vector<std::uint8_t> &bytes)
{
    std::string text;
    char b[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(b, sizeof b, "%02X ", byte);
        text += b;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace

const char *fateName(EmulatedUnit::AckFate fate)
{
    // The fate's numeric value is the index, unchecked, so the names must stand in the
    // enumerators' order.
    static const char *const Names[]
        = { "ok", "bad-checksum", "silent", "scripted", "lost", "late", "wrong" };
    return Names[static_cast<int>(fate)];
}

std::string frameLogLine(
    const EmulatedUnit::FrameRecord &record, EmulatedUnit::Clock::time_point start)
{
    using Ms = std::chrono::duration<double, std::milli>;
    const double ms = Ms(record.time - start).count();
    // Control and non-ASCII opcodes print as '?', which keeps the entry on one line.
    const char op = record.opcode >= 0x20 && record.opcode < 0x7F ? record.opcode : '?';
    char head[64];
    std::snprintf(head, sizeof head, "#%llu %10.3f ms '%c' ",
        static_cast<unsigned long long>(record.number), ms, op);
    char times[64];
    std::snprintf(
        times, sizeof times, " line %.3f reply ", Ms(record.time - record.started).count());
    std::string reply = "-";
    // A default time point marks a reply not yet sent, and "-" stays.
    if (record.replied != EmulatedUnit::Clock::time_point {}) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", Ms(record.replied - record.time).count());
        reply = text;
    }
    return head + hex(record.bytes) + " -> " + (record.reply.empty() ? "-" : hex(record.reply))
        + times + reply + " [" + fateName(record.fate) + "]";
}
