// LinePacer: the timing of a real serial line between the application and the unit, for the
// pseudo-terminal link, which on its own moves bytes in microseconds. At N baud 8N1 a byte takes
// 10 bits, 10 / N s: a byte the application writes arrives at the unit one byte time after the
// line is free for it, and the unit's reply bytes go out one after another the same way. A USB
// serial adapter adds its latency timer on the way back: bytes the unit sends wait in the adapter
// until the timer runs out (its time after the first waiting byte) or its 62-byte buffer is full,
// then go to the computer together. Baud 0 and latency 0 turn either part off; both off, every
// byte passes at once, as over a bare pseudo-terminal.
//
// Time is given by the caller, so the rules can be tested without waiting. Not thread-safe: the
// link's thread owns it. CMake target: pelox_emulator_link (standard library only).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class LinePacer
{
public:
    using Clock = std::chrono::steady_clock;
    // An FTDI adapter's 64-byte packets carry two status bytes.
    static constexpr std::size_t AdapterBufferBytes = 62;
    static constexpr std::uint32_t MinBaud = 300;
    static constexpr std::uint32_t MaxBaud = 4000000;
    static constexpr int MaxReplyLatencyMs = 255; // the adapters' own upper limit

    // 0, or MinBaud to MaxBaud (other values are clamped into that range).
    void setBaud(std::uint32_t baud);
    std::uint32_t baud() const { return m_baud; }
    // 0 to MaxReplyLatencyMs.
    void setReplyLatency(std::chrono::milliseconds latency);
    std::chrono::milliseconds replyLatency() const { return m_latency; }
    // The time of one byte (10 bits) on the line; zero without pacing.
    Clock::duration byteTime() const;

    // --- application to unit
    struct Arrival
    {
        Clock::time_point at; // when the byte's stop bit is in
        std::uint8_t byte;
    };
    // Bytes the application put on the line at now (read from the pseudo-terminal).
    void received(const std::uint8_t *data, std::size_t size, Clock::time_point now);
    // Takes the bytes that have arrived by now, oldest first.
    std::vector<Arrival> arrived(Clock::time_point now);
    // Bytes received and still on their way to the unit.
    std::size_t inbound() const { return m_in.size(); }

    // --- unit to application
    // Puts the unit's bytes on the line, starting at start or when the line is free. tag names
    // what they answer; ready() reports it once the last of these bytes has been taken.
    void send(const std::vector<std::uint8_t> &bytes, std::uint64_t tag, Clock::time_point start);
    // The bytes the application may have by now (front of the queue), after the line and the
    // adapter. They stay at the front until taken, so a refused write can be offered again.
    std::vector<std::uint8_t> ready(Clock::time_point now);
    // Removes the first count bytes returned by ready(); returns the tags whose last byte went.
    std::vector<std::uint64_t> take(std::size_t count);
    // Bytes sent and not yet taken.
    std::size_t backlog() const { return m_out.size(); }

    // The next time arrived() or ready() can give more, if anything waits; false when idle.
    bool nextEvent(Clock::time_point &when) const;

private:
    struct OutByte
    {
        Clock::time_point wire; // when it is out of the unit's transmitter
        std::uint8_t byte;
        std::uint64_t tag;
        bool last; // the last byte of its send()
    };
    // When the adapter hands the front bytes over; the front's own time without latency.
    Clock::time_point releaseTime() const;
    void release(Clock::time_point now);

    std::uint32_t m_baud = 0;
    std::chrono::milliseconds m_latency { 0 };
    std::deque<Arrival> m_in;
    Clock::time_point m_inFree {}; // the line towards the unit is busy until then
    std::deque<OutByte> m_out;
    Clock::time_point m_outFree {};
    std::size_t m_released = 0; // front bytes of m_out already handed over by the adapter
};
