// KeyPresses: which press of the remote each key read belongs to, and the loop's own running time.
// The unit reports a held key as a stream of codes whose report may break for a few tens of
// milliseconds; a key counts as released only once its code has been absent for the quiet time
// (150 ms, the key-up time-out of remote receivers), so a code read again within it is the same
// press. A press the loop gave up waiting for (stuck, or a unit reporting codes without end) is
// ignored until the remote falls silent for the quiet time. RunningTime measures the loop's waits
// with any step longer than JumpLimit left out: such a step means Pelox itself was stopped (a
// suspend, SIGSTOP), and a wait must not end, nor a key count as stuck, because of it. Pure code on
// the standard library; the times come from the caller.
#pragma once

#include <chrono>
#include <cstdint>

class KeyPresses
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint32_t NoKey = 0xFFFFFFFFu;
    static constexpr std::chrono::milliseconds QuietTime { 150 };

    enum class Read {
        None, // no code (or a failed read)
        NewPress, // a code that starts a press
        SamePress, // the code of the press going on, read again within the quiet time
        Ignored, // a code while the loop ignores the remote until it falls silent
    };

    // What a read of code at now means; every key read goes through here.
    Read observe(std::uint32_t code, Clock::time_point now);
    // The press going on at now (its code read within the quiet time), or NoKey.
    std::uint32_t held(Clock::time_point now) const;
    // Whether no code at all has been read for the quiet time.
    bool silent(Clock::time_point now) const;
    // Ignores every code until the remote has fallen silent for the quiet time.
    void ignoreUntilSilent();
    // Forgets the press going on (time jumped: whatever was held then is over).
    void forget();

private:
    std::uint32_t m_code = NoKey;
    Clock::time_point m_lastCode {}; // when a code (any) was last read
    bool m_ignoring = false;
};

class RunningTime
{
public:
    using Clock = std::chrono::steady_clock;
    // Longer than any single step of the loop (a key read with 15 attempts on a silent unit takes
    // under 2 s): a longer one is time the process did not run.
    static constexpr std::chrono::seconds JumpLimit { 5 };

    explicit RunningTime(Clock::time_point start);
    // Adds the time since the last step; true when that step was a jump, which adds nothing.
    bool step(Clock::time_point now);
    Clock::duration elapsed() const { return m_elapsed; }

private:
    Clock::time_point m_last;
    Clock::duration m_elapsed {};
};
