// The key poll of the loop: reads one key (or takes the one a sample just read), finds the row it
// acts as (a code of the key table, or one PELOX.INI gives to a row), performs that row's action
// for the current mode from the table of actions below, writes its label, and after a
// non-repeating key waits until the remote has fallen silent, so that one press acts once. A code
// reported without a break for 10 s (a stuck button, a unit that keeps reporting it) ends that
// wait: the loop says so once on stderr, goes on, and ignores the code until it is released.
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
constexpr int SilentPollsNeeded = 11;
// The pause after every read of the wait: without it a held key would be read as fast as the line
// allows (thousands of times a second on a pseudo-terminal).
constexpr std::chrono::milliseconds SilentPollPause { 10 };
// How long one code may be reported without a break before the wait gives up on it.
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
    std::uint32_t key = DisplayUnit::NoKey;
    if (m_sampledKey != DisplayUnit::NoKey) {
        // Read by the sample that ended the pause a moment ago: that read is this poll's.
        key = m_sampledKey;
        m_sampledKey = DisplayUnit::NoKey;
    } else if (!readKey(key, LcdAttempts)) {
        key = DisplayUnit::NoKey;
    }
    if (key == m_ignoredKey)
        key = DisplayUnit::NoKey;

    const KeyRow *row = rowOf(key);
    if (row) {
        const KeyCell &cell = keyCellFor(*row, m_currentMode);
        const auto action = std::find_if(std::begin(ActionRows), std::end(ActionRows),
            [&](const ActionRow &r) { return r.action == cell.deed.action; });
        PollContext context { row->requestedMode, cell.deed };
        if (action != std::end(ActionRows))
            action->perform(*this, context);
        if (cell.label)
            m_display->putText(cell.label, LabelFont, LabelRow, LabelColumn, LcdAttempts);
    }
    if (key == DisplayUnit::NoKey || !row || row->repeating)
        return key;

    // The 'Y' belongs to the row, so a code given to a panel key's row is confirmed as that key is,
    // and a code given to a remote key's row never is, whatever its bits.
    if (confirmedWithY(row->code))
        m_display->commandY(LcdAttempts);
    waitForSilence(key);
    return key;
}

// Reads keys until 11 reads in a row have brought none, pausing 10 ms after each read. Keys read
// here are dropped; a read that fails counts as empty, so a silent unit ends the wait too.
void LoopEngine::waitForSilence(std::uint32_t pressed)
{
    int silentPolls = 0;
    std::uint32_t held = pressed;
    auto heldSince = Clock::now();
    while (silentPolls < SilentPollsNeeded) {
        std::uint32_t key = DisplayUnit::NoKey;
        const bool read = readKey(key, SilenceReadAttempts);
        if (read && key != DisplayUnit::NoKey) {
            silentPolls = 0;
            if (key != held) {
                held = key;
                heldSince = Clock::now();
            } else if (Clock::now() - heldSince >= StuckKeyLimit) {
                std::fprintf(stderr,
                    "pelox: key %08X reported for %lld s without a break; the loop goes on and "
                    "ignores it until it is released\n",
                    static_cast<unsigned>(key), static_cast<long long>(StuckKeyLimit.count()));
                std::fflush(stderr);
                m_ignoredKey = key;
                return;
            }
        } else {
            ++silentPolls;
        }
        std::this_thread::sleep_for(SilentPollPause);
    }
}
