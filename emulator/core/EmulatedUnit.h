// EmulatedUnit: the display unit seen from its own side of the serial line. It takes the bytes the
// application writes, finds the frames among stray bytes, checks each checksum, answers with the
// acknowledgement text and the reply bytes of 'i' and 'f', and carries the drawing opcodes out on
// its Framebuffer. It also keeps a frame log, a key source that behaves like a remote, one
// temperature per sensor, scripted replies for tests and seeded fault injection in both
// directions (answers lost, late or wrong and reply bytes lost on the way back; bytes lost or
// changed on the way in, before the frame search sees them).
//
// CMake target: pelox_emulator_core (standard library only, no Qt). Every public member is
// thread-safe: the link thread feeds consume() while a test or the window reads the state.
//
// Unit-defined behaviour (the application only needs these acknowledged):
//   'Y'  display refresh: counted by refreshCount(); the window repaints at once.
//   'B'  LCD contrast setting, kept as contrast() (0-255, starts at 32).
//   'F'  backlight level, kept as level() (starts at 255).
// A frame is found by its start byte 0x01 and its length byte; a candidate whose checksum is wrong
// is logged, neither carried out nor answered, and the search goes on from the byte after its
// start, so stray bytes before a frame cost nothing but the skipped count. Unknown opcodes with a
// good checksum are acknowledged. Frames are carried out whatever their acknowledgement's fate
// (silent mode included), as a unit would whose answer was lost on the line.
#pragma once

#include "SerialTimeouts.h"

#include "Framebuffer.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

class EmulatedUnit
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint32_t NoKey = 0xFFFFFFFFu;
    static constexpr int SensorCount = 8;
    // A partial frame quiet for longer than this is given up (its start byte counts as stray and
    // the bytes after it are searched again), so a stray 0x01 cannot swallow what follows.
    static constexpr std::chrono::milliseconds FrameGapTimeout { 100 };
    // The log keeps at most this many entries, dropping the oldest.
    static constexpr std::size_t MaxLogEntries = 20000;

    // Bytes to put on the line, delay after the frame that caused them. The link sends each
    // chunk once its delay has passed (a late one does not hold back the answers to later
    // frames); chunks due at the same time keep their order.
    struct ReplyChunk
    {
        std::vector<std::uint8_t> bytes;
        std::chrono::milliseconds delay { 0 };
        std::uint64_t frame = 0; // the number of the frame it answers
    };

    // What became of a frame's acknowledgement.
    enum class AckFate {
        Sent, // the right acknowledgement, on time
        BadChecksum, // damaged frame: neither carried out nor answered
        Silent, // silent mode or not among the acknowledged frames: no answer at all
        Scripted, // custom acknowledgement text from queueAckText()
        Lost, // fault: no answer
        Late, // fault: the right answer, delayed past the application's reply wait (110 ms)
        Wrong, // fault: an acknowledgement for another checksum
    };

    struct FrameRecord
    {
        std::uint64_t number = 0; // 1 for the first frame the unit received
        std::vector<std::uint8_t> bytes; // the whole frame, start byte and checksum included
        char opcode = 0;
        bool checksumOk = false;
        bool acknowledged = false; // the right acknowledgement left on time (fate Sent)
        AckFate fate = AckFate::Sent;
        std::vector<std::uint8_t> reply; // what was sent back, after faults and scripts
        Clock::time_point time; // when the frame's last byte arrived
        Clock::time_point started; // when its first byte arrived
        Clock::time_point replied; // when the link handed the last reply byte over; epoch: not yet
    };

    // Probabilities per frame (acknowledgement), per reply byte of 'i' and 'f', and per byte
    // received (on the way to the unit: lost, or one of its bits flipped). The same seed and the
    // same bytes give the same faults; a fault whose probability is 0 draws nothing, so adding one
    // kind leaves the others' sequence for a seed as it was.
    struct FaultConfig
    {
        std::uint64_t seed = 1;
        double lostAck = 0.0;
        double lateAck = 0.0;
        double wrongAck = 0.0;
        double lostReplyByte = 0.0;
        double lostIncomingByte = 0.0;
        double flippedIncomingByte = 0.0;
        std::chrono::milliseconds lateDelay { serial_timeouts::ReplyWaitMs + 70 };
    };

    EmulatedUnit();

    // Feeds bytes received from the line at time now; returns what to send back, in order.
    std::vector<ReplyChunk> consume(
        const std::uint8_t *data, std::size_t size, Clock::time_point now = Clock::now());
    // Gives up a partial frame whose last byte is older than FrameGapTimeout and searches its
    // bytes again; the link calls it while the line is quiet. Returns any replies that produces.
    std::vector<ReplyChunk> tick(Clock::time_point now = Clock::now());
    bool hasPartialFrame() const;

    // --- LCD state
    bool dot(int column, int row) const;
    Framebuffer::Dots dots() const;
    std::string asciiArt() const; // 32 lines of 122 '#' / '.' characters
    int level() const;
    int contrast() const;
    std::uint64_t refreshCount() const; // 'Y' frames carried out
    // Rises on every change of the LCD state (dots, level, contrast, refresh).
    std::uint64_t revision() const;

    // --- frame log
    std::vector<FrameRecord> frames() const;
    std::vector<FrameRecord> takeFrames(); // returns the log and empties it
    // The entries numbered above number, oldest first (for readers that follow the log).
    std::vector<FrameRecord> framesSince(std::uint64_t number) const;
    void clearFrames();
    // The link tells when the last byte of a frame's reply left for the application.
    void noteReplySent(std::uint64_t frameNumber, Clock::time_point when);
    std::uint64_t frameCount() const; // every frame received, kept in the log or not
    std::uint64_t strayByteCount() const; // bytes skipped outside any frame
    std::uint64_t unacknowledgedCount() const; // frames whose fate was not Sent
    // Bytes on their way to the unit that the faults dropped, and that they changed.
    std::uint64_t lostIncomingCount() const;
    std::uint64_t flippedIncomingCount() const;

    // --- key source
    // The next polls answered 'i' requests report code, then FF FF FF FF again.
    void holdKey(std::uint32_t code, int polls);
    // The code is reported until releaseKey(); it takes precedence over holdKey().
    void pressKey(std::uint32_t code);
    void releaseKey();
    // Lets go of the pressed code as releaseKey() does, except that polls answered before
    // notBefore still report it: a remote sends at least one whole frame however short the
    // press, and the unit keeps reporting it until the remote has been quiet for a frame's time.
    void releaseKeyAt(Clock::time_point notBefore);
    std::uint64_t keyPollCount() const; // 'i' requests answered
    std::uint32_t lastReportedKey() const;

    // --- temperature, sensors 0-7 (start value 21 degrees)
    void setTemperature(int sensor, int degrees);
    int temperature(int sensor) const;

    // --- scripted replies for tests; each applies to frames received after the call
    void setSilent(bool silent); // no answer to anything
    // Only the frames with these numbers (1 = the next frame received) are answered; the others
    // get no answer. An empty set ends the rule.
    void acknowledgeOnly(std::set<std::uint64_t> frameNumbers);
    // The next frames are answered with these texts, one per frame, instead of the checksum
    // (reply bytes of 'i' and 'f' still follow).
    void queueAckText(const std::string &text);
    // The byte at position index (0 = first acknowledgement byte) of the next reply is dropped.
    void dropReplyByte(int index);
    void clearScript(); // ends every rule above

    // --- faults
    void setFaults(const FaultConfig &config);
    FaultConfig faults() const;

    // --- small pure helpers, also used by tests
    static std::uint8_t checksum(const std::uint8_t *data, std::size_t size);
    static std::string ackText(std::uint8_t checksum); // "6E\r"

private:
    void receive(const std::uint8_t *data, std::size_t size, Clock::time_point now);
    void dropPending(std::size_t count);
    void scan(bool stale, Clock::time_point now, std::vector<ReplyChunk> &out);
    void handleFrame(const std::vector<std::uint8_t> &frame, Clock::time_point started,
        Clock::time_point now, std::vector<ReplyChunk> &out);
    void execute(const std::vector<std::uint8_t> &frame);
    void dataReply(const std::vector<std::uint8_t> &frame, Clock::time_point now,
        std::vector<std::uint8_t> &reply);
    std::uint32_t nextKey(Clock::time_point now);
    double draw();
    void log(FrameRecord &&record);

    mutable std::mutex m_lock;
    Framebuffer m_fb;
    int m_level = 255;
    int m_contrast = 32;
    std::uint64_t m_refreshes = 0;
    std::uint64_t m_revision = 0;

    std::deque<std::uint8_t> m_pending; // bytes received and not yet resolved
    std::deque<Clock::time_point> m_pendingTimes; // when each of them arrived
    Clock::time_point m_lastByte;
    std::deque<FrameRecord> m_log;
    std::uint64_t m_frames = 0;
    std::uint64_t m_stray = 0;
    std::uint64_t m_unacknowledged = 0;
    std::uint64_t m_lostIncoming = 0;
    std::uint64_t m_flippedIncoming = 0;

    std::uint32_t m_heldCode = NoKey;
    int m_heldPolls = 0;
    bool m_pressed = false;
    std::uint32_t m_pressedCode = NoKey;
    bool m_releasePending = false; // releaseKeyAt(): the press ends at the first poll from then
    Clock::time_point m_releaseAt;
    std::uint64_t m_keyPolls = 0;
    std::uint32_t m_lastKey = NoKey;

    std::array<int, SensorCount> m_temperature {};

    bool m_silent = false;
    std::set<std::uint64_t> m_ackOnly; // absolute frame numbers
    std::deque<std::string> m_ackTexts;
    int m_dropIndex = -1;

    FaultConfig m_faults;
    std::mt19937_64 m_random;
};
