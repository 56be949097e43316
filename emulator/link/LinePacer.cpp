// The line and adapter timing rules of LinePacer: each byte's arrival after the one before it, and
// the adapter's hold of the bytes coming back until its latency timer runs out or its buffer fills.
#include "LinePacer.h"

#include <algorithm>

namespace {

// Stamps each byte with the time it leaves the simulated line and keeps it queued until the
// caller's clock gets there. Towards the unit, received() stamps and arrived() removes; on the way
// back, send() stamps, ready() advances the m_released mark and take() removes. m_inFree and
// m_outFree carry the end of the last byte between calls, so stamps never run backwards and
// checking the front of a queue is enough. A new baud rate affects only bytes queued after it.
constexpr long long BitsPerByte = 10; // start bit, 8 data bits, stop bit

} // namespace

void LinePacer::setBaud(std::uint32_t baud)
{
    m_baud = baud == 0 ? 0 : std::clamp(baud, MinBaud, MaxBaud);
}

void LinePacer::setReplyLatency(std::chrono::milliseconds latency)
{
    m_latency = std::clamp(
        latency, std::chrono::milliseconds(0), std::chrono::milliseconds(MaxReplyLatencyMs));
}

LinePacer::Clock::duration LinePacer::byteTime() const
{
    if (m_baud == 0)
        return Clock::duration::zero();
    // At 57600 baud this is 173611 ns, the fraction dropped.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(BitsPerByte * 1000000000LL / m_baud));
}

void LinePacer::received(const std::uint8_t *data, std::size_t size, Clock::time_point now)
{
    const Clock::duration each = byteTime();
    for (std::size_t i = 0; i < size; ++i) {
        // An idle line starts the byte at now, a busy one when the previous byte ends.
        const Clock::time_point at = std::max(now, m_inFree) + each;
        m_inFree = at;
        m_in.push_back(Arrival { at, data[i] });
    }
}

std::vector<LinePacer::Arrival> LinePacer::arrived(Clock::time_point now)
{
    std::vector<Arrival> out;
    while (!m_in.empty() && m_in.front().at <= now) {
        out.push_back(m_in.front());
        m_in.pop_front();
    }
    return out;
}

void LinePacer::send(
    const std::vector<std::uint8_t> &bytes, std::uint64_t tag, Clock::time_point start)
{
    const Clock::duration each = byteTime();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Clock::time_point wire = std::max(start, m_outFree) + each;
        m_outFree = wire;
        // The tag is reported through the last byte, so an empty vector queues nothing and its tag
        // never comes back.
        m_out.push_back(OutByte { wire, bytes[i], tag, i + 1 == bytes.size() });
    }
}

// The first byte not yet handed over starts the adapter's timer when it is in; a full buffer
// goes at once.
LinePacer::Clock::time_point LinePacer::releaseTime() const
{
    // Needs at least one unreleased byte; both callers check that first.
    const OutByte &first = m_out[m_released];
    if (m_latency.count() == 0)
        return first.wire;
    Clock::time_point at = first.wire + m_latency;
    // Index of the 62nd waiting byte. At 57600 baud and 16 ms latency a steady stream fills the
    // buffer after about 10.8 ms, before the timer ends.
    const std::size_t fill = m_released + AdapterBufferBytes - 1;
    if (fill < m_out.size())
        at = std::min(at, m_out[fill].wire);
    return at;
}

void LinePacer::release(Clock::time_point now)
{
    while (m_released < m_out.size()) {
        const Clock::time_point at = releaseTime();
        if (at > now)
            return;
        const std::size_t limit = m_latency.count() == 0 ? m_out.size() : AdapterBufferBytes;
        std::size_t count = 0;
        // Compares with the release time, not now: a byte finishing after it belongs to the next
        // group and starts a new timer, even when the caller is late.
        while (m_released < m_out.size() && count < limit && m_out[m_released].wire <= at) {
            ++m_released;
            ++count;
        }
    }
}

std::vector<std::uint8_t> LinePacer::ready(Clock::time_point now)
{
    release(now);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(m_released);
    for (std::size_t i = 0; i < m_released; ++i)
        bytes.push_back(m_out[i].byte);
    return bytes;
}

std::vector<std::uint64_t> LinePacer::take(std::size_t count)
{
    std::vector<std::uint64_t> done;
    // Bytes the adapter still holds cannot be taken.
    count = std::min(count, m_released);
    for (std::size_t i = 0; i < count; ++i) {
        if (m_out.front().last)
            done.push_back(m_out.front().tag);
        m_out.pop_front();
    }
    m_released -= count;
    return done;
}

// Released bytes that were not taken do not count here, so a caller whose write was refused must
// time its own retry. when is left unchanged on false.
bool LinePacer::nextEvent(Clock::time_point &when) const
{
    bool any = false;
    if (!m_in.empty()) {
        when = m_in.front().at;
        any = true;
    }
    if (m_released < m_out.size()) {
        const Clock::time_point at = releaseTime();
        when = any ? std::min(when, at) : at;
        any = true;
    }
    return any;
}
