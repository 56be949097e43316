// The pause between two cycles and the key samples in it. The unit reports a key only while the
// remote sends it, so a tap that falls wholly between two cycles would be lost; during the pause
// the key is read every KeySampleMs, counted from the start of the last key read of any kind (the
// cycle's poll, the wait for silence, a sample), so two reads never begin further apart than that
// while the loop pauses, whatever the cycle's own work took. A sample ends the pause only when it
// brings a code other than the last one read that acts in the current mode: a held repeating key
// keeps its once-per-period rate, and a held code that does nothing never speeds the loop up. A
// unit that does not answer a sample is left alone until the next cycle.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "KeyLookup.h"
#include "KeyMap.h"

#include <thread>

namespace {
// A sample is one exchange: the next one is a sample period away, so one attempt is enough.
constexpr int SampleAttempts = 1;
} // namespace

bool LoopEngine::readKey(std::uint32_t &code, int attempts)
{
    m_lastKeyRead = Clock::now();
    const bool answered = m_display->readKey(code, attempts);
    if (answered) {
        m_lastCodeRead = code;
        // A stuck code counts again once anything else has been read.
        if (code != m_ignoredKey)
            m_ignoredKey = DisplayUnit::NoKey;
    }
    return answered;
}

void LoopEngine::pauseBetweenCycles()
{
    const auto end = Clock::now() + std::chrono::milliseconds(m_period);
    const auto every = std::chrono::milliseconds(m_keySampleMs);
    while (m_keySampleMs > 0) {
        const auto due = m_lastKeyRead + every;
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
    const std::uint32_t before = m_lastCodeRead;
    std::uint32_t code = DisplayUnit::NoKey;
    if (!readKey(code, SampleAttempts))
        return Sample::Unanswered;
    if (code == DisplayUnit::NoKey || code == before || code == m_ignoredKey || !actsNow(code))
        return Sample::Quiet;
    m_sampledKey = code;
    return Sample::NewKey;
}

bool LoopEngine::actsNow(std::uint32_t code) const
{
    const KeyRow *row = rowOf(code);
    return row && keyCellFor(*row, m_currentMode).deed.action != KeyAction::Nothing;
}
