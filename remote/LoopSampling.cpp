// The pause between two cycles and the key samples in it. The unit reports a key only while the
// remote sends it, so a tap that falls wholly between two cycles would be lost; during the pause
// the key is read every KeySampleMs, counted from the start of the last key read of any kind (the
// cycle's poll, the wait for silence, a sample), so two reads never begin further apart than that
// while the loop pauses, whatever the cycle's own work took. A sample ends the pause only when it
// brings a new press (KeyPresses) that acts in the current mode: a held repeating key keeps its
// once-per-period rate however its report breaks, and a held code that does nothing never speeds
// the loop up. A unit that does not answer a sample is left alone until the next cycle. Once no
// code at all has been read for KeyIdleMs the samples come every IdleKeySampleMs (16 a second):
// a real remote's shortest press reports for longer than that; the first code read brings the
// KeySampleMs rate back for the very next sample.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "KeyLookup.h"
#include "KeyMap.h"
#include "KeySampling.h"

#include <thread>

namespace {
// A sample is one exchange: the next one is a sample period away, so one attempt is enough.
constexpr int SampleAttempts = 1;
} // namespace

KeyPresses::Read LoopEngine::readKey(std::uint32_t &code, int attempts, bool *answered)
{
    m_keyReads.lastRead = Clock::now();
    const bool read = m_display->readKey(code, attempts);
    if (answered)
        *answered = read;
    if (!read)
        code = KeyPresses::NoKey;
    const auto now = Clock::now();
    if (code != KeyPresses::NoKey)
        m_keyReads.lastCode = now;
    return m_keyReads.presses.observe(code, now);
}

LoopEngine::Clock::duration LoopEngine::samplePeriod() const
{
    const auto since
        = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_keyReads.lastCode);
    return std::chrono::milliseconds(samplePeriodMs(m_keySampleMs, m_keyIdleMs, since.count()));
}

void LoopEngine::pauseBetweenCycles()
{
    const auto end = Clock::now() + std::chrono::milliseconds(m_period);
    while (m_keySampleMs > 0) {
        const auto due = m_keyReads.lastRead + samplePeriod();
        if (due >= end)
            break;
        std::this_thread::sleep_until(due);
        const Sample sample = sampleKey();
        if (sample == Sample::NewKey)
            return;
        if (sample == Sample::Unanswered)
            break;
    }
    std::this_thread::sleep_until(end);
}

LoopEngine::Sample LoopEngine::sampleKey()
{
    std::uint32_t code = KeyPresses::NoKey;
    bool answered = false;
    const KeyPresses::Read read = readKey(code, SampleAttempts, &answered);
    if (!answered)
        return Sample::Unanswered;
    if (code != KeyPresses::NoKey)
        m_keyReads.sampledSincePoll = code;
    if (read != KeyPresses::Read::NewPress || !actsNow(code))
        return Sample::Quiet;
    m_keyReads.sampled = code;
    return Sample::NewKey;
}

bool LoopEngine::actsNow(std::uint32_t code) const
{
    const KeyRow *row = rowOf(code);
    return row && keyCellFor(*row, m_currentMode).deed.action != KeyAction::Nothing;
}
