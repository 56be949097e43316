// The key poll of the loop: reads one key (or takes the one a sample just read), finds the row it
// acts as (a code of the key table, or one PELOX.INI gives to a row), performs that row's action
// for the current mode from the table of actions below, writes its label, and after a
// non-repeating key waits until the remote has fallen silent, so that one press acts once. A press
// acts when it starts; a repeating key acts again at every poll while it is held, a break in its
// report shorter than the quiet time included. The wait for silence lasts 10 s at most, whatever
// codes arrive (a stuck button, a unit that reports codes without end): the loop then says so once
// on stderr, goes on, and ignores the remote until it falls silent.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "KeyLookup.h"
#include "KeyMap.h"
#include "LcdText.h"
#include "LoopEvents.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <thread>

namespace {
constexpr int SilenceReadAttempts = 15;
// The pause after every read of the wait: without it a held key would be read as fast as the line
// allows (thousands of times a second on a pseudo-terminal).
constexpr std::chrono::milliseconds SilentPollPause { 10 };
// The longest wait for silence, counted from the press, whatever the unit reports meanwhile.
constexpr std::chrono::seconds StuckKeyLimit { 10 };
} // namespace

// What an action works on besides the engine: the mode its row asks for, and the player action.
struct LoopEngine::PollContext
{
    Mode rowMode;
    const KeyDeed &deed;
};

struct LoopEngine::ActionRow
{
    KeyAction action;
    KeyActionFn perform;
};

using E = LoopEngine;
const LoopEngine::ActionRow LoopEngine::ActionRows[] = {
    { KeyAction::Nothing, [](E &, PollContext &) {} },
    { KeyAction::RequestMode, [](E &e, PollContext &c) { e.m_requestedMode = c.rowMode; } },
    { KeyAction::ToggleVisibility, [](E &e, PollContext &) { e.m_events.toggleVisibility(); } },
    { KeyAction::LevelToggle,
        [](E &e, PollContext &) {
            e.m_level = levelToggled(e.m_level);
            e.m_display->setLevel(e.m_level, LcdAttempts);
        } },
    { KeyAction::LevelUp,
        [](E &e, PollContext &) {
            e.m_level = levelRaised(e.m_level);
            e.m_display->setLevel(e.m_level, LcdAttempts);
        } },
    { KeyAction::LevelDown,
        [](E &e, PollContext &) {
            e.m_level = levelLowered(e.m_level);
            e.m_display->setLevel(e.m_level, LcdAttempts);
        } },
    { KeyAction::PlayerCommand,
        [](E &e, PollContext &c) { e.player(c.deed.target).perform(c.deed.command); } },
};

const KeyRow *LoopEngine::rowOf(std::uint32_t code) const
{
    // Rows belong to the key table, not to the lookup, so a row found stays valid when
    // setKeyAliases replaces the lookup meanwhile.
    std::lock_guard<std::mutex> hold(m_keysLock);
    return m_keys->find(code);
}

std::uint32_t LoopEngine::pollKey()
{
    m_requestedMode = NoMode;
    std::uint32_t key = KeyPresses::NoKey;
    KeyPresses::Read read = KeyPresses::Read::None;
    if (m_keyReads.sampled != KeyPresses::NoKey) {
        // Read by the sample that ended the pause a moment ago: that read is this poll's.
        key = m_keyReads.sampled;
        read = KeyPresses::Read::NewPress;
        m_keyReads.sampled = KeyPresses::NoKey;
    } else {
        read = readKey(key, LcdAttempts);
    }
    if (read == KeyPresses::Read::Ignored)
        key = KeyPresses::NoKey;

    // A repeating key that the samples of this pause saw, read by the poll in a break of its
    // report shorter than the quiet time, is still held.
    const KeyRow *row = rowOf(key);
    const std::uint32_t sampled = m_keyReads.sampledSincePoll;
    m_keyReads.sampledSincePoll = KeyPresses::NoKey;
    if (read == KeyPresses::Read::None && sampled != KeyPresses::NoKey) {
        const std::uint32_t held = m_keyReads.presses.held(Clock::now());
        const KeyRow *heldRow = rowOf(held);
        if (held == sampled && heldRow && heldRow->repeating) {
            key = held;
            row = heldRow;
            read = KeyPresses::Read::SamePress;
        }
    }
    // A press acts once, when it starts; a repeating key at every poll while held.
    const bool acts = row
        && (read == KeyPresses::Read::NewPress
            || (read == KeyPresses::Read::SamePress && row->repeating));
    if (acts)
        perform(*row);
    if (!acts || row->repeating)
        return key;

    // The 'Y' belongs to the row, so a code given to a panel key's row is confirmed as that key is,
    // and a code given to a remote key's row never is, whatever its bits.
    if (confirmedWithY(row->code))
        m_display->commandY(LcdAttempts);
    waitForSilence(key);
    return key;
}

void LoopEngine::perform(const KeyRow &row)
{
    const KeyCell &cell = keyCellFor(row, m_currentMode);
    const auto action = std::find_if(std::begin(ActionRows), std::end(ActionRows),
        [&](const ActionRow &r) { return r.action == cell.deed.action; });
    PollContext context { row.requestedMode, cell.deed };
    if (action != std::end(ActionRows))
        action->perform(*this, context);
    if (cell.label)
        m_display->putText(cell.label, LabelFont, LabelRow, LabelColumn, LcdAttempts);
}

// Reads keys, pausing 10 ms after each read, until the remote has been silent for the quiet time.
// Keys read here are dropped; a read that fails brings no code, so a silent unit ends the wait
// too. The wait ends after 10 s of the loop's running time whatever the unit reports, and at once
// when time jumped (Pelox was stopped meanwhile: the press is long over).
void LoopEngine::waitForSilence(std::uint32_t pressed)
{
    RunningTime waited(Clock::now());
    bool othersToo = false;
    for (;;) {
        std::uint32_t key = KeyPresses::NoKey;
        readKey(key, SilenceReadAttempts);
        othersToo = othersToo || (key != KeyPresses::NoKey && key != pressed);
        const auto now = Clock::now();
        if (waited.step(now)) {
            m_keyReads.presses.forget();
            return;
        }
        if (m_keyReads.presses.silent(now))
            return;
        if (waited.elapsed() >= StuckKeyLimit) {
            stuckKeyNotice(pressed, othersToo);
            m_keyReads.presses.ignoreUntilSilent();
            return;
        }
        std::this_thread::sleep_for(SilentPollPause);
    }
}

void LoopEngine::stuckKeyNotice(std::uint32_t pressed, bool othersToo)
{
    const long long limit = static_cast<long long>(StuckKeyLimit.count());
    const long long quiet = static_cast<long long>(KeyPresses::QuietTime.count());
    if (othersToo)
        std::fprintf(stderr,
            "pelox: the unit kept reporting key codes for %lld s after key %08X, never silent for "
            "%lld ms; the loop goes on and ignores the remote until it is\n",
            limit, static_cast<unsigned>(pressed), quiet);
    else
        std::fprintf(stderr,
            "pelox: key %08X held for %lld s; the loop goes on and ignores the remote until it has "
            "been silent for %lld ms\n",
            static_cast<unsigned>(pressed), limit, quiet);
    std::fflush(stderr);
}
