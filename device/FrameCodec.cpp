// FrameCodec: checksum, acknowledgement reading and frame building for the display unit
// protocol, free of I/O. The acknowledgement reader is written out rather than left to sscanf so
// that the rule reads the same with every C library the program is built with.
#include "FrameCodec.h"

#include <cstring>

namespace frame_codec {

namespace {

bool isSpace(std::uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

int hexDigit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::uint8_t checksum(const std::uint8_t *bytes, std::size_t count)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

bool parseAcknowledgement(const std::uint8_t ack[3], std::uint32_t &value)
{
    std::size_t end = 0;
    while (end < 3 && ack[end] != 0)
        ++end;
    std::size_t i = 0;
    while (i < end && isSpace(ack[i]))
        ++i;
    bool negative = false;
    if (i < end && (ack[i] == '+' || ack[i] == '-'))
        negative = ack[i++] == '-';
    // "0x" with no digit after it reads as the number 0, as the common C libraries read it.
    bool digits = false;
    if (i + 1 < end && ack[i] == '0' && (ack[i + 1] == 'x' || ack[i + 1] == 'X')) {
        digits = true;
        i += 2;
    }
    std::uint32_t number = 0;
    for (; i < end && hexDigit(ack[i]) >= 0; ++i) {
        number = number * 16 + static_cast<std::uint32_t>(hexDigit(ack[i]));
        digits = true;
    }
    if (!digits)
        return false;
    value = negative ? 0u - number : number;
    return true;
}

bool acknowledges(const std::uint8_t ack[3], std::uint8_t checksum)
{
    std::uint32_t value = 0;
    return parseAcknowledgement(ack, value) && static_cast<std::uint8_t>(value) == checksum;
}

int buildFixed(std::uint8_t *frame, char opcode, const std::uint8_t *args, int argCount)
{
    const int count = HeaderSize + argCount;
    frame[0] = StartByte;
    frame[1] = static_cast<std::uint8_t>(count + 1);
    frame[2] = static_cast<std::uint8_t>(opcode);
    for (int i = 0; i < argCount; ++i)
        frame[HeaderSize + i] = args[i];
    return count;
}

int buildText(std::uint8_t *frame, int capacity, const char *text, int font, int row, int column)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    const std::size_t count = HeaderSize + TextArgumentCount + length;
    if (count + 1 > static_cast<std::size_t>(capacity))
        return 0;
    const std::uint8_t args[TextArgumentCount] = { static_cast<std::uint8_t>(font),
        static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column) };
    buildFixed(frame, 'T', args, TextArgumentCount);
    frame[1] = static_cast<std::uint8_t>(count + 1);
    if (length > 0)
        std::memcpy(frame + HeaderSize + TextArgumentCount, text, length);
    return static_cast<int>(count);
}

} // namespace frame_codec
