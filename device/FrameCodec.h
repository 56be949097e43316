// FrameCodec: the pure half of the display unit protocol. It builds request frames into a
// caller's buffer, computes their checksum, and judges the unit's three acknowledgement bytes.
// Nothing here does I/O, so the rules can be checked directly; DisplayUnit puts the frames on
// the line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame_codec {

constexpr std::uint8_t StartByte = 0x01;
// Start byte, length byte and opcode, before the first argument.
constexpr int HeaderSize = 3;
// Font, row and column of a text frame, between the opcode and the text.
constexpr int TextArgumentCount = 3;

// The value of c as a hexadecimal digit, 0-9, a-f or A-F, or -1 when it is none of them.
int hexDigit(std::uint8_t c);

// The sum of the first count bytes, modulo 256.
std::uint8_t checksum(const std::uint8_t *bytes, std::size_t count);

// Reads the acknowledgement as the "%x" conversion of formatted input reads text: white space
// skipped, an optional sign and 0x/0X prefix, then hexadecimal digits of either case. A NUL byte
// ends the text early. False when no number is there.
bool parseAcknowledgement(const std::uint8_t ack[3], std::uint32_t &value);
// True when the acknowledgement reads as a number whose low 8 bits are the checksum.
bool acknowledges(const std::uint8_t ack[3], std::uint8_t checksum);

// Writes 0x01, length, opcode and the arguments into frame (which has room for the checksum
// after them) and returns the count of bytes before the checksum.
int buildFixed(std::uint8_t *frame, char opcode, const std::uint8_t *args, int argCount);
// Writes a text frame: 0x01, n + 7, 'T', font, row, column, the n text bytes (nullptr counts as
// empty). Returns the count before the checksum (n + 6), or 0 when the frame with its checksum
// would not fit in capacity bytes; nothing is written then.
int buildText(std::uint8_t *frame, int capacity, const char *text, int font, int row, int column);

} // namespace frame_codec
