// The loop's player screen, from the cycle's snapshot of the music player. The title, the length
// and the stream figures are written in full whenever the followed track is not the one shown
// (ScreenMemory.h); in the other cycles the short forms overwrite just the position and the bit
// rate. The track is remembered as shown only when its time line was acknowledged. The volume
// wedge shows the player's volume as the snapshot tells it (0 while muted).
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "LcdText.h"
#include "LocalClock.h"
#include "PlayerScreen.h"
#include "PositionSplit.h"

#include <QDateTime>

namespace {
constexpr int TitleAttempts = 10;
} // namespace

void LoopEngine::playerScreen()
{
    const PlayerSnapshot &s = m_snapshot;
    const bool trackChanged = !m_screen.isShown(s.trackIdentity);
    if (trackChanged)
        m_display->putText(playerTitleLine(m_title.toLatin1()).c_str(), 0, 0, 0, TitleAttempts);

    const PositionParts position = positionParts(s.positionMs);
    const PositionParts length = lengthParts(s.lengthS);
    PlayerTimes times;
    times.positionMinutes = position.minutes;
    times.positionSeconds = position.seconds;
    times.lengthMinutes = length.minutes;
    times.lengthSeconds = length.seconds;
    times = validPlayerTimes(times, s.status);

    const bool timeLineShown
        = m_display->putText(playerTimeLine(times, trackChanged).c_str(), 0, 2, 0, LcdAttempts);
    // Only the low 8 bits of the progress value travel.
    m_display->showProgress(playerProgress(times) & 0xFF, 2, 70, LcdAttempts);

    const QTime now = m_clock->now().time();
    m_display->putText(timeOfDayText(now.hour(), now.minute()).c_str(), 2, 2, 92, LcdAttempts);
    m_display->showVolume(static_cast<std::uint8_t>(s.muted ? 0 : s.volume), 3, 99, LcdAttempts);

    const std::string stream = trackChanged
        ? playerStreamLine(s.bitRate, s.sampleRate, s.channels, true)
        : playerStreamLine(s.bitRate, 0, 0, false);
    m_display->putText(stream.c_str(), 0, 3, 0, LcdAttempts);

    // A track change whose time line was lost is painted in full again next time.
    if (trackChanged && timeLineShown) {
        m_screen.shownTrack = s.trackNumber;
        m_screen.shownIdentity = s.trackIdentity;
    }
}
