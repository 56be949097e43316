// The emulated display unit's firmware: the frame search over the incoming bytes, the answer to
// each frame (acknowledgement, scripted replies and injected faults, then the reply bytes of 'i'
// and 'f'), the opcode table that carries the drawing out, the key source and the frame log.
// Everything runs under one mutex, so the link thread and readers never see a half-done frame.
#include "EmulatedUnit.h"

#include <algorithm>
#include <cstdio>

namespace {

// The same value may also occur inside a frame or as line noise, so a match marks only a
// candidate; the length and checksum tests in scan() decide.
constexpr std::uint8_t StartByte = 0x01;
constexpr std::size_t MinFrameLength = 4; // start, length, opcode, checksum

using Frame = std::vector<std::uint8_t>;

// What one opcode does to the unit's state. length is the frame length the opcode needs; a
// shorter frame is acknowledged but changes nothing.
struct OpcodeRow
{
    char opcode;
    std::size_t length;
    void (*apply)(
        Framebuffer &fb, int &level, int &contrast, std::uint64_t &refreshes, const Frame &f);
};

// The handlers index the frame without checks of their own, so each length must cover the highest
// index read plus the checksum: 'z' reads up to f[7], its checksum is f[8], hence 9. Arguments
// start at f[3], after start byte, length and opcode.
const OpcodeRow OpcodeTable[] = {
    { 'C', 4, [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &) { fb.clear(); } },
    { 'T', 7,
        [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &f) {
            // Seven bytes are not text: start, length, opcode, three arguments and the checksum. A
            // 10-byte frame thus carries 3 characters, and a 7-byte one an empty text.
            fb.drawText(f[3], f[4], f[5], f.data() + 6, static_cast<int>(f.size()) - 7);
        } },
    { 'F', 5,
        [](Framebuffer &, int &level, int &, std::uint64_t &, const Frame &f) { level = f[3]; } },
    { 'Y', 4,
        [](Framebuffer &, int &, int &, std::uint64_t &refreshes, const Frame &) { ++refreshes; } },
    { 'B', 5,
        [](Framebuffer &, int &, int &contrast, std::uint64_t &, const Frame &f) {
            contrast = f[3];
        } },
    { 'b', 7,
        [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &f) {
            fb.drawVolume(f[3], f[4], f[5]);
        } },
    { 'y', 7,
        [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &f) {
            fb.drawProgress(f[3], f[4], f[5]);
        } },
    { 'c', 7,
        [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &f) {
            fb.drawCircle(f[3], f[4], f[5]);
        } },
    { 'z', 9,
        [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &f) {
            fb.drawLine(f[3], f[4], f[5], f[6], f[7] != 0);
        } },
    { 'P', 66,
        [](Framebuffer &fb, int &, int &, std::uint64_t &, const Frame &f) {
            // A 66-byte frame leaves 61 picture bytes between the block number in f[3] and the
            // checksum.
            fb.putPictureBlock(f[3], f.data() + 4);
        } },
};

} // namespace

// m_faults is declared before m_random in the class, so its default seed is already set when the
// generator is built from it. Swapping the two members would seed from an uninitialised value.
EmulatedUnit::EmulatedUnit()
    : m_random(m_faults.seed)
{
    m_temperature.fill(21);
}

// Adds the bytes modulo 256. For a 'Y' frame, 01 + 04 + 59 gives 5E, so the whole frame is 01 04
// 59 5E.
std::uint8_t EmulatedUnit::checksum(const std::uint8_t *data, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    return static_cast<std::uint8_t>(sum);
}

std::string EmulatedUnit::ackText(std::uint8_t checksum)
{
    // Two hex digits, the terminator and one spare byte; an 8-bit value never needs a third digit.
    char text[4];
    std::snprintf(text, sizeof text, "%02X", checksum);
    return std::string(text) + '\r';
}

std::vector<EmulatedUnit::ReplyChunk> EmulatedUnit::consume(
    const std::uint8_t *data, std::size_t size, Clock::time_point now)
{
    std::vector<ReplyChunk> out;
    std::lock_guard<std::mutex> guard(m_lock);
    // The old partial frame is given up before the new bytes are added, otherwise they could be
    // taken as its missing tail. A gap of exactly FrameGapTimeout still counts as the same frame.
    if (!m_pending.empty() && now - m_lastByte > FrameGapTimeout)
        scan(true, now, out);
    receive(data, size, now);
    // Set from what the line delivered, not from what survived the faults: a call whose bytes were
    // all lost still restarts the gap timer, while an empty call does not.
    if (size > 0)
        m_lastByte = now;
    scan(false, now, out);
    return out;
}

// Takes the bytes in as the line delivered them: each may be lost or arrive with one bit flipped,
// as the faults say, before the frame search sees it.
void EmulatedUnit::receive(const std::uint8_t *data, std::size_t size, Clock::time_point now)
{
    const double lost = m_faults.lostIncomingByte;
    const double flipped = m_faults.flippedIncomingByte;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t byte = data[i];
        // The order of the draws is part of what a seed reproduces: the loss test comes first, and
        // a lost byte takes no draw for flipping.
        if (lost > 0.0 && draw() < lost) {
            ++m_lostIncoming;
            continue;
        }
        if (flipped > 0.0 && draw() < flipped) {
            // A flip takes a second number from the generator to pick one of the eight bits, so
            // the byte always differs from what was sent.
            byte ^= static_cast<std::uint8_t>(1u << (m_random() % 8));
            ++m_flippedIncoming;
        }
        m_pending.push_back(byte);
        // Both queues grow and shrink together, so index i in one describes index i in the other.
        m_pendingTimes.push_back(now);
    }
}

std::vector<EmulatedUnit::ReplyChunk> EmulatedUnit::tick(Clock::time_point now)
{
    std::vector<ReplyChunk> out;
    std::lock_guard<std::mutex> guard(m_lock);
    // A stale scan runs until m_pending is empty, so later ticks do nothing until new bytes
    // arrive.
    if (!m_pending.empty() && now - m_lastByte > FrameGapTimeout)
        scan(true, now, out);
    return out;
}

bool EmulatedUnit::hasPartialFrame() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_pending.empty();
}

// count must not exceed the number of pending bytes. Like the other private helpers, this expects
// the caller to hold m_lock and must not take it again, as std::mutex is not recursive.
void EmulatedUnit::dropPending(std::size_t count)
{
    m_pending.erase(m_pending.begin(), m_pending.begin() + count);
    m_pendingTimes.erase(m_pendingTimes.begin(), m_pendingTimes.begin() + count);
}

// Resolves as much of m_pending as it can. With stale set, an incomplete frame at the front is
// given up: its start byte counts as stray and the search resumes after it.
void EmulatedUnit::scan(bool stale, Clock::time_point now, std::vector<ReplyChunk> &out)
{
    for (;;) {
        while (!m_pending.empty() && m_pending.front() != StartByte) {
            dropPending(1);
            ++m_stray;
        }
        // The length byte has not arrived yet. A normal scan keeps the lone start byte for the
        // next call; a stale one discards it.
        if (m_pending.size() < 2) {
            if (stale && !m_pending.empty()) {
                dropPending(1);
                ++m_stray;
            }
            return;
        }
        const std::size_t length = m_pending[1];
        // This also guarantees that the opcode at index 2 and a separate checksum byte exist for
        // the code below. With 01 01 04 59 5E, the first 01 reads a length of 1, is skipped, and
        // the real frame follows.
        if (length < MinFrameLength) {
            dropPending(1);
            ++m_stray;
            continue;
        }
        // The length is one byte, so a false start can wait for at most 255 bytes, and the gap
        // timeout ends the wait sooner when the line goes quiet.
        if (m_pending.size() < length) {
            if (!stale)
                return;
            dropPending(1);
            ++m_stray;
            continue;
        }
        Frame frame(m_pending.begin(), m_pending.begin() + length);
        // The last byte is the checksum itself and is left out of the sum.
        if (checksum(frame.data(), length - 1) != frame[length - 1]) {
            // Not a frame after all, or a damaged one: log it, say nothing, search on.
            FrameRecord record;
            // A failed candidate takes a frame number too, so it shifts the numbers of the frames
            // after it, including those counted by acknowledgeOnly().
            record.number = ++m_frames;
            record.bytes = frame;
            record.opcode = static_cast<char>(frame[2]);
            record.checksumOk = false;
            record.fate = AckFate::BadChecksum;
            record.time = now;
            record.started = m_pendingTimes.front();
            ++m_unacknowledged;
            log(std::move(record));
            // Only the start byte goes, because a real frame may begin inside the candidate. In 01
            // 06 01 04 59 5E the six-byte candidate sums to 65, not 5E; dropping 01 and then 06
            // uncovers the valid 'Y' frame.
            dropPending(1);
            ++m_stray;
            continue;
        }
        // Read before dropPending(), which removes the start byte's time along with the frame.
        const Clock::time_point started = m_pendingTimes.front();
        dropPending(length);
        handleFrame(frame, started, now, out);
    }
}

// Decides the acknowledgement's fate, builds the reply, then carries the frame out and logs it.
// The caller has already checked the checksum and removed the frame from m_pending.
void EmulatedUnit::handleFrame(const Frame &frame, Clock::time_point started, Clock::time_point now,
    std::vector<ReplyChunk> &out)
{
    FrameRecord record;
    record.number = ++m_frames;
    record.bytes = frame;
    record.opcode = static_cast<char>(frame[2]);
    record.checksumOk = true;
    record.time = now;
    record.started = started;

    const std::uint8_t sum = frame.back();
    std::string ack = ackText(sum);
    std::chrono::milliseconds delay { 0 };
    bool answered = true;

    // An empty set means no rule, not that no frame is answered.
    const bool excluded = !m_ackOnly.empty() && m_ackOnly.count(record.number) == 0;
    // Silence is tested first, so an unanswered frame neither uses up a queued text nor takes a
    // fault draw. Scripted frames skip the acknowledgement draw as well.
    if (m_silent || excluded) {
        record.fate = AckFate::Silent;
        answered = false;
    } else if (!m_ackTexts.empty()) {
        record.fate = AckFate::Scripted;
        ack = m_ackTexts.front();
        m_ackTexts.pop_front();
    } else {
        // One draw is split into adjacent bands, so at most one of the three faults hits a frame.
        // With lostAck 0.1, lateAck 0.2 and wrongAck 0.1, r = 0.05 is lost, 0.25 late, 0.35 wrong
        // and 0.4 or more sent. The draw is taken even when all three are 0.
        const double r = draw();
        const FaultConfig &f = m_faults;
        if (r < f.lostAck) {
            record.fate = AckFate::Lost;
            answered = false;
        } else if (r < f.lostAck + f.lateAck) {
            record.fate = AckFate::Late;
            delay = f.lateDelay;
        } else if (r < f.lostAck + f.lateAck + f.wrongAck) {
            record.fate = AckFate::Wrong;
            // The cast wraps FF to 00, so the text always names a different checksum.
            ack = ackText(static_cast<std::uint8_t>(sum + 1));
        } else {
            record.fate = AckFate::Sent;
        }
    }

    if (answered) {
        std::vector<std::uint8_t> reply(ack.begin(), ack.end());
        // Runs for answered frames only, so an 'i' left unanswered does not count as a key poll or
        // use up a held one.
        dataReply(frame, now, reply);
        // The index counts through acknowledgement and data bytes together, after the lost-byte
        // fault. It is spent on the next answered frame even if it lies beyond the reply;
        // unanswered frames leave it waiting.
        if (m_dropIndex >= 0) {
            if (static_cast<std::size_t>(m_dropIndex) < reply.size())
                reply.erase(reply.begin() + m_dropIndex);
            m_dropIndex = -1;
        }
        // Copied into the record first, because the chunk below moves the bytes away.
        record.reply = reply;
        if (!reply.empty())
            out.push_back(ReplyChunk { std::move(reply), delay, record.number });
    }
    record.acknowledged = record.fate == AckFate::Sent;
    if (!record.acknowledged)
        ++m_unacknowledged;

    // Outside the answered branch on purpose: the drawing happens whatever became of the
    // acknowledgement.
    execute(frame);
    log(std::move(record));
}

// Appends the reply bytes of 'i' and 'f' after the acknowledgement, each one subject to the
// lost-byte fault.
void EmulatedUnit::dataReply(
    const Frame &frame, Clock::time_point now, std::vector<std::uint8_t> &reply)
{
    std::vector<std::uint8_t> data;
    if (frame[2] == 'i') {
        // The poll is counted and the key state advanced here, even if the fault below then drops
        // some of the bytes. The code goes out high byte first, so NoKey becomes FF FF FF FF.
        const std::uint32_t code = nextKey(now);
        data = { static_cast<std::uint8_t>(code >> 24), static_cast<std::uint8_t>(code >> 16),
            static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code) };
    } else if (frame[2] == 'f') {
        // A four-byte frame has its checksum at index 3, so it selects sensor 0 instead of reading
        // that as an argument. The mask keeps the index within the eight sensors.
        const int sensor = frame.size() >= 5 ? (frame[3] & 7) : 0;
        // Sent as a two's complement byte: -5 degrees becomes FB.
        data = { static_cast<std::uint8_t>(static_cast<std::int8_t>(m_temperature[sensor])) };
    }
    for (std::uint8_t byte : data) {
        if (m_faults.lostReplyByte > 0.0 && draw() < m_faults.lostReplyByte)
            continue;
        reply.push_back(byte);
    }
}

void EmulatedUnit::execute(const Frame &frame)
{
    for (const OpcodeRow &row : OpcodeTable) {
        if (row.opcode != static_cast<char>(frame[2]))
            continue;
        // Frames longer than needed are accepted. A short frame leaves m_revision alone, while one
        // that is applied raises it even if the resulting picture is the same.
        if (frame.size() >= row.length) {
            row.apply(m_fb, m_level, m_contrast, m_refreshes, frame);
            ++m_revision;
        }
        return;
    }
}

// Gives the code for one poll and advances the key state, so it must be called exactly once per
// answered 'i'.
std::uint32_t EmulatedUnit::nextKey(Clock::time_point now)
{
    // A timed release has no timer behind it; the first poll at or after m_releaseAt carries it
    // out, before the code is chosen.
    if (m_releasePending && now >= m_releaseAt) {
        m_pressed = false;
        m_pressedCode = NoKey;
        m_releasePending = false;
    }
    std::uint32_t code = NoKey;
    // Held polls are not used up while a key is pressed; they resume after its release. After
    // holdKey(code, 2), two polls report the code and the third reports NoKey.
    if (m_pressed) {
        code = m_pressedCode;
    } else if (m_heldPolls > 0) {
        --m_heldPolls;
        code = m_heldCode;
    }
    ++m_keyPolls;
    m_lastKey = code;
    return code;
}

// A uniform number in [0, 1) from the seeded generator; mt19937_64's output sequence is fixed
// by the standard, so the same seed replays the same faults everywhere.
double EmulatedUnit::draw()
{
    // The shift leaves 53 bits, as many as a double holds exactly, and the factor is 2 to the
    // power of -53. The largest result therefore stays below 1, so a probability of 1.0 always
    // hits.
    return static_cast<double>(m_random() >> 11) * (1.0 / 9007199254740992.0);
}

// Frames are logged in the order they are numbered, so m_log stays sorted; framesSince() and
// noteReplySent() depend on that for their binary searches.
void EmulatedUnit::log(FrameRecord &&record)
{
    m_log.push_back(std::move(record));
    while (m_log.size() > MaxLogEntries)
        m_log.pop_front();
}

// The public readers from here on each take m_lock for one call, so two calls in a row may see
// different states. They must not call one another while holding it.
bool EmulatedUnit::dot(int column, int row) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fb.dot(column, row);
}

Framebuffer::Dots EmulatedUnit::dots() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fb.dots();
}

std::string EmulatedUnit::asciiArt() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fb.asciiArt();
}

int EmulatedUnit::level() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_level;
}

int EmulatedUnit::contrast() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_contrast;
}

std::uint64_t EmulatedUnit::refreshCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_refreshes;
}

std::uint64_t EmulatedUnit::revision() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_revision;
}

std::vector<EmulatedUnit::FrameRecord> EmulatedUnit::frames() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::vector<FrameRecord>(m_log.begin(), m_log.end());
}

std::vector<EmulatedUnit::FrameRecord> EmulatedUnit::takeFrames()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<FrameRecord> taken(
        std::make_move_iterator(m_log.begin()), std::make_move_iterator(m_log.end()));
    // The moved-from records are still in the deque and have to be removed. m_frames is untouched,
    // so numbering continues after the log is emptied.
    m_log.clear();
    return taken;
}

std::vector<EmulatedUnit::FrameRecord> EmulatedUnit::framesSince(std::uint64_t number) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Finds the first entry above number: with 3, 4 and 5 logged, 4 yields just 5. If older
    // entries were already trimmed, the result starts at the oldest one left.
    const auto first = std::upper_bound(m_log.begin(), m_log.end(), number,
        [](std::uint64_t n, const FrameRecord &r) { return n < r.number; });
    return std::vector<FrameRecord>(first, m_log.end());
}

void EmulatedUnit::clearFrames()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_log.clear();
}

void EmulatedUnit::noteReplySent(std::uint64_t frameNumber, Clock::time_point when)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::lower_bound(m_log.begin(), m_log.end(), frameNumber,
        [](const FrameRecord &r, std::uint64_t n) { return r.number < n; });
    // The record may have been trimmed, taken or cleared before the link reports; the note is then
    // dropped without effect.
    if (found != m_log.end() && found->number == frameNumber)
        found->replied = when;
}

std::uint64_t EmulatedUnit::frameCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

std::uint64_t EmulatedUnit::strayByteCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stray;
}

std::uint64_t EmulatedUnit::unacknowledgedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_unacknowledged;
}

std::uint64_t EmulatedUnit::lostIncomingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lostIncoming;
}

std::uint64_t EmulatedUnit::flippedIncomingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_flippedIncoming;
}

void EmulatedUnit::holdKey(std::uint32_t code, int polls)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_heldCode = code;
    // Replaces an earlier hold instead of adding to it; zero or a negative count cancels it.
    m_heldPolls = std::max(polls, 0);
}

void EmulatedUnit::pressKey(std::uint32_t code)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pressed = true;
    m_pressedCode = code;
    // Without this, a release still pending from the previous press would end the new one at a
    // later poll.
    m_releasePending = false;
}

void EmulatedUnit::releaseKey()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pressed = false;
    m_pressedCode = NoKey;
    m_releasePending = false;
}

void EmulatedUnit::releaseKeyAt(Clock::time_point notBefore)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // With nothing pressed there is nothing to release, so a later pressKey() cannot be cut short
    // by this call.
    m_releasePending = m_pressed;
    m_releaseAt = notBefore;
}

std::uint64_t EmulatedUnit::keyPollCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_keyPolls;
}

std::uint32_t EmulatedUnit::lastReportedKey() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastKey;
}

void EmulatedUnit::setTemperature(int sensor, int degrees)
{
    if (sensor < 0 || sensor >= SensorCount)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Limited to what one signed byte can carry, so the casts in dataReply() keep the value.
    m_temperature[sensor] = std::clamp(degrees, -128, 127);
}

int EmulatedUnit::temperature(int sensor) const
{
    if (sensor < 0 || sensor >= SensorCount)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_temperature[sensor];
}

void EmulatedUnit::setSilent(bool silent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_silent = silent;
}

void EmulatedUnit::acknowledgeOnly(std::set<std::uint64_t> frameNumbers)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ackOnly.clear();
    for (std::uint64_t n : frameNumbers) {
        // Turns relative numbers into absolute ones: after 10 frames, 1 and 3 become 11 and 13.
        // Frame numbers start at 1, so the 0 inserted below matches no frame.
        if (n > 0)
            m_ackOnly.insert(m_frames + n);
    }
    // A set of nothing but zeros still means "answer none of them".
    if (m_ackOnly.empty() && !frameNumbers.empty())
        m_ackOnly.insert(0);
}

void EmulatedUnit::queueAckText(const std::string &text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Sent exactly as given, with no carriage return added; an empty text uses up its turn and,
    // for a frame without data bytes, sends nothing.
    m_ackTexts.push_back(text);
}

void EmulatedUnit::dropReplyByte(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // One index is kept, so a second call replaces the first; a negative value means no byte is
    // dropped.
    m_dropIndex = index;
}

// Ends the scripted rules but leaves the fault settings, the generator and the key state as they
// are.
void EmulatedUnit::clearScript()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_silent = false;
    m_ackOnly.clear();
    m_ackTexts.clear();
    m_dropIndex = -1;
}

void EmulatedUnit::setFaults(const FaultConfig &config)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_faults = config;
    // Reseeding restarts the sequence even if the seed is unchanged, so a test can repeat a run by
    // setting the same configuration again.
    m_random.seed(config.seed);
}

EmulatedUnit::FaultConfig EmulatedUnit::faults() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_faults;
}
