// Script playback and the dumps; the PNG goes through QImage (QtGui), nothing here needs widgets.
#include "ScriptRunner.h"

#include "FrameLogText.h"
#include "LcdImage.h"

#include <fstream>

// Plays time-ordered steps against a unit it only refers to, so the unit must outlive it. It has
// no timer: the caller passes the elapsed time to runDue, which ends a tap that is over, runs what
// is due and sends each step to a hook, the unit or a dump; nextDueIn tells how long the caller
// may wait. The construction time serves as the reference for log lines. With no steps and no
// hooks the object still works as a plain writer of dumps.
ScriptRunner::ScriptRunner(EmulatedUnit &unit, std::vector<ScriptStep> steps, Hooks hooks)
    : m_unit(unit)
    , m_steps(std::move(steps))
    , m_hooks(std::move(hooks))
    , m_start(EmulatedUnit::Clock::now())
{
}

// A tap's end lets go of the key, as a release step does.
void ScriptRunner::endTapIfDue(long long elapsedMs)
{
    if (m_tapEndsAt < 0 || m_tapEndsAt > elapsedMs)
        return;
    // Cleared so that the key is let go once only, and so that finished() can become true.
    m_tapEndsAt = -1;
    m_unit.releaseKey();
}

// Catches up on all steps whose time has passed, however late the call. m_next moves on before a
// step is carried out, so each step runs once.
bool ScriptRunner::runDue(long long elapsedMs)
{
    bool ok = true;
    endTapIfDue(elapsedMs);
    while (m_next < m_steps.size() && m_steps[m_next].at <= elapsedMs) {
        const ScriptStep &step = m_steps[m_next++];
        // A key the script presses or lets go of itself is no longer the tap's to end.
        if (step.action == ScriptStep::Action::Press || step.action == ScriptStep::Action::Release
            || step.action == ScriptStep::Action::Type || step.action == ScriptStep::Action::Hold)
            m_tapEndsAt = -1;
        if (step.action == ScriptStep::Action::Tap) {
            // Timed from when it really began, so a late start does not shorten it.
            m_unit.pressKey(step.code);
            // A tap of 50 ms written for 100 but reached at 130 ends at 180, not 150. A tap begun
            // during another one replaces its end time.
            m_tapEndsAt = elapsedMs + step.count;
            if (m_hooks.tapped)
                m_hooks.tapped(step.code, step.count);
            // Lets a tap of length 0 end at once instead of at the next call.
            endTapIfDue(elapsedMs);
            continue;
        }
        // Must come before applyToUnit, which would handle the release itself and leave the hook
        // uncalled.
        if (step.action == ScriptStep::Action::Release && m_hooks.release) {
            m_hooks.release();
            continue;
        }
        if (applyToUnit(step, m_unit))
            continue;
        switch (step.action) {
        case ScriptStep::Action::Png:
            // The dump stands left of && so that it is still written after an earlier one failed;
            // ok then stays false.
            ok = savePng(step.file, static_cast<int>(step.count)) && ok;
            break;
        case ScriptStep::Action::Ascii:
            ok = saveAscii(step.file) && ok;
            break;
        case ScriptStep::Action::Log:
            printLog(stdout);
            break;
        case ScriptStep::Action::Grab:
            if (m_hooks.grab)
                m_hooks.grab(step.file);
            else
                std::fprintf(stderr, "pelox-emulator: grab needs the window; %s not written\n",
                    step.file.c_str());
            break;
        case ScriptStep::Action::Type:
            if (m_hooks.typeCode)
                m_hooks.typeCode(step.code);
            else
                m_unit.pressKey(step.code);
            break;
        case ScriptStep::Action::Baud:
            if (m_hooks.baud)
                m_hooks.baud(static_cast<std::uint32_t>(step.count));
            break;
        case ScriptStep::Action::ReplyLatency:
            if (m_hooks.replyLatency)
                m_hooks.replyLatency(static_cast<int>(step.count));
            break;
        case ScriptStep::Action::Quit:
            if (m_hooks.quit)
                m_hooks.quit();
            break;
        default:
            break;
        }
    }
    return ok;
}

long long ScriptRunner::nextDueIn(long long elapsedMs) const
{
    if (finished())
        return -1;
    // Not being finished means a step is left or a tap is held, so with no step left m_tapEndsAt
    // is a real time here. With a step at 500, a tap ending at 300 and 120 elapsed, the result is
    // 180.
    long long due = m_next < m_steps.size() ? m_steps[m_next].at : m_tapEndsAt;
    if (m_tapEndsAt >= 0)
        due = std::min(due, m_tapEndsAt);
    // Overdue work gives 0, which keeps negative values free for the "none left" answer.
    return std::max(0LL, due - elapsedMs);
}

bool ScriptRunner::savePng(const std::string &file, int scale)
{
    QString error;
    if (saveLcdPng(m_unit.dots(), scale, QString::fromStdString(file), error))
        return true;
    std::fprintf(stderr, "pelox-emulator: %s\n", qPrintable(error));
    return false;
}

bool ScriptRunner::saveAscii(const std::string &file)
{
    std::ofstream out(file);
    out << m_unit.asciiArt();
    // A failed open leaves the stream in an error state, and flushing brings out write errors
    // still hidden by the buffer, so this one test covers both.
    if (out.flush())
        return true;
    std::fprintf(stderr, "pelox-emulator: cannot write %s\n", file.c_str());
    return false;
}

void ScriptRunner::printLog(std::FILE *out)
{
    for (const auto &record : m_unit.framesSince(m_printed)) {
        std::fprintf(out, "%s\n", frameLogLine(record, m_start).c_str());
        // Remembers the last record printed, so the next call goes on after it; the totals below
        // are printed again on each call.
        m_printed = record.number;
    }
    std::fprintf(out, "frames %llu, not acknowledged %llu, stray bytes %llu, key polls %llu\n",
        static_cast<unsigned long long>(m_unit.frameCount()),
        static_cast<unsigned long long>(m_unit.unacknowledgedCount()),
        static_cast<unsigned long long>(m_unit.strayByteCount()),
        static_cast<unsigned long long>(m_unit.keyPollCount()));
    std::fprintf(out, "bytes on the way in: lost %llu, flipped %llu\n",
        static_cast<unsigned long long>(m_unit.lostIncomingCount()),
        static_cast<unsigned long long>(m_unit.flippedIncomingCount()));
    std::fflush(out);
}
