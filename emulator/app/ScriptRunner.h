// ScriptRunner: plays a parsed script against the unit as time goes by, and writes the dumps
// (PNG, ASCII art, frame log) that steps and exit options ask for. The window and the headless
// mode both use it; they supply what only they can do (grab the window, quit).
#pragma once

#include "EmulatedUnit.h"
#include "Script.h"

#include <cstdio>
#include <functional>
#include <string>

class ScriptRunner
{
public:
    struct Hooks
    {
        std::function<void(const std::string &file)> grab; // empty: not available
        std::function<void()> quit;
        std::function<void(std::uint32_t baud)> baud; // the line's settings
        std::function<void(int milliseconds)> replyLatency;
        // The window's code field: type a code and hold its button, let go. Empty: the unit's
        // key is pressed and released directly.
        std::function<void(std::uint32_t code)> typeCode;
        std::function<void()> release;
        // A tap began now (its code and length); empty: nothing is said.
        std::function<void(std::uint32_t code, long long milliseconds)> tapped;
    };

    ScriptRunner(EmulatedUnit &unit, std::vector<ScriptStep> steps, Hooks hooks);

    // Runs every step due at elapsedMs; returns false when a dump failed (reported on stderr).
    bool runDue(long long elapsedMs);
    // Milliseconds until the next step, or -1 when none is left.
    long long nextDueIn(long long elapsedMs) const;
    // True once every step has run and no tap is still held.
    bool finished() const { return m_next >= m_steps.size() && m_tapEndsAt < 0; }

    bool savePng(const std::string &file, int scale);
    bool saveAscii(const std::string &file);
    // Prints the entries not printed yet, one line each, then a summary line.
    void printLog(std::FILE *out);

private:
    void endTapIfDue(long long elapsedMs);

    EmulatedUnit &m_unit;
    std::vector<ScriptStep> m_steps;
    std::size_t m_next = 0;
    // When the tap in progress lets go of its key (milliseconds since the start), -1: none.
    long long m_tapEndsAt = -1;
    Hooks m_hooks;
    std::uint64_t m_printed = 0;
    EmulatedUnit::Clock::time_point m_start;
};
