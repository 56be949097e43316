// SerialTimeouts: the serial line's time-outs, named once. Every byte is read and written on its
// own: a read waits ByteTimeoutMs plus the caller's constant (the application gives
// ReadTimeoutConstantMs, so a reply byte is waited for ReplyWaitMs, 110 ms), a write waits
// ByteTimeoutMs plus WriteTimeoutConstantMs. The emulator's late answer is delayed past
// ReplyWaitMs from the same header, so its fault stays a fault if the wait is ever changed.
#pragma once

#include <cstdint>

namespace serial_timeouts {
constexpr std::uint32_t ByteTimeoutMs = 10;
constexpr std::uint32_t ReadTimeoutConstantMs = 100;
constexpr std::uint32_t WriteTimeoutConstantMs = 100;
// How long the application waits for each reply byte.
constexpr std::uint32_t ReplyWaitMs = ByteTimeoutMs + ReadTimeoutConstantMs;
} // namespace serial_timeouts
