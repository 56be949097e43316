// The modes of the loop as one table: each row is a mode, the command sent once when the mode is
// entered (after the clear, 'Y' and level that every mode change sends) and the painter that runs
// in every cycle of the mode. A mode without a row is a digit mode: it paints nothing and falls
// back to the Winamp screen after one cycle.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "KeyMap.h"
#include "LcdText.h"
#include "Pictures.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr int DigitalClockBValue = 39;
constexpr const char *ProgramMissing = "Err. ";
constexpr const char *WinampMissing = "Winamp Erreur  ";
} // namespace

struct LoopEngine::ModeRow
{
    Mode mode;
    void (LoopEngine::*entry)(); // nullptr: nothing of its own
    void (LoopEngine::*paint)();
};

const LoopEngine::ModeRow LoopEngine::ModeRows[] = {
    { ModeTv, &LoopEngine::tvEntry, &LoopEngine::tvScreen },
    { ModeMediaPlayer, &LoopEngine::mediaPlayerEntry, &LoopEngine::mediaPlayerScreen },
    { ModeWinamp, nullptr, &LoopEngine::winampScreen },
    { ModeAnalogClock, nullptr, &LoopEngine::analogClockScreen },
    { ModeDigitalClock, &LoopEngine::digitalClockEntry, &LoopEngine::digitalClockScreen },
};

void LoopEngine::paintMode()
{
    static const ModeRow digitMode { NoMode, nullptr, &LoopEngine::digitModeScreen };
    const auto found = std::find_if(std::begin(ModeRows), std::end(ModeRows),
        [this](const ModeRow &row) { return row.mode == m_currentMode; });
    const ModeRow &row = found == std::end(ModeRows) ? digitMode : *found;
    // The entry command is sent once, acknowledged or not.
    if (m_entryPending && row.entry)
        (this->*row.entry)();
    if (row.entry)
        m_entryPending = false;
    (this->*row.paint)();
}

void LoopEngine::programMissing(bool found)
{
    if (!found)
        m_display->putText(ProgramMissing, LabelFont, LabelRow, LabelColumn, LcdAttempts);
}

void LoopEngine::tvEntry()
{
    m_display->putPicture(tvPicture, LcdAttempts);
}

void LoopEngine::tvScreen()
{
    programMissing(player(PlayerRole::Tv).isFound());
}

void LoopEngine::mediaPlayerEntry()
{
    m_display->putPicture(mediaPlayerPicture, LcdAttempts);
}

void LoopEngine::mediaPlayerScreen()
{
    programMissing(player(PlayerRole::MediaPlayer).isFound());
}

// The error text covers the title row, and the title is written only on a track change: a player
// that comes back, even on the track shown before, gets its screen in full.
void LoopEngine::winampScreen()
{
    if (m_snapshot.found && m_screen.titleCovered) {
        m_screen.forgetTrack();
        m_screen.titleCovered = false;
    }
    playerScreen();
    if (!m_snapshot.found) {
        m_display->putText(WinampMissing, 1, 0, 0, LcdAttempts);
        m_screen.titleCovered = true;
    }
}

void LoopEngine::digitalClockEntry()
{
    m_display->commandB(DigitalClockBValue, LcdAttempts);
}

// A digit mode lasts one blank cycle.
void LoopEngine::digitModeScreen()
{
    m_currentMode = ModeWinamp;
}
