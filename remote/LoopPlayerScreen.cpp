// The loop's Winamp screen. The title, the length and the stream figures are written in full only
// when the track changes; in the other cycles the short forms overwrite just the position and the
// bit rate. The player screen remembers the shown track only when its time line was acknowledged.
#include "LoopEngine.h"

#include "DisplayUnit.h"
#include "LcdText.h"
#include "LocalClock.h"
#include "PlayerScreen.h"
#include "WinampControl.h"

#include <QDateTime>

namespace {
constexpr int TitleAttempts = 10;
} // namespace

void LoopEngine::playerScreen()
{
    std::int32_t trackNumber = 0;
    std::int32_t status = 0;
    m_winamp->trackAndStatus(&trackNumber, &status);
    QString title;
    m_winamp->displayTitle(title);

    const bool trackChanged = trackNumber != m_shownTrack;
    if (trackChanged)
        m_display->putText(playerTitleLine(title.toLatin1()).c_str(), 0, 0, 0, TitleAttempts);

    PlayerTimes times;
    std::int8_t hundredths = 0;
    m_winamp->positionParts(times.positionMinutes, times.positionSeconds, hundredths);
    m_winamp->lengthParts(times.lengthMinutes, times.lengthSeconds);
    times = validPlayerTimes(times, status);

    const bool timeLineShown
        = m_display->putText(playerTimeLine(times, trackChanged).c_str(), 0, 2, 0, LcdAttempts);
    // Only the low 8 bits of the progress value travel.
    m_display->showProgress(playerProgress(times) & 0xFF, 2, 70, LcdAttempts);

    const QTime now = m_clock->now().time();
    m_display->putText(timeOfDayText(now.hour(), now.minute()).c_str(), 2, 2, 92, LcdAttempts);
    m_display->showVolume(m_winamp->muted ? 0 : m_winamp->volume, 3, 99, LcdAttempts);

    std::string stream;
    if (trackChanged) {
        const std::int32_t channels = m_winamp->channels();
        const std::int32_t sampleRate = m_winamp->sampleRate();
        const std::int32_t bitRate = m_winamp->bitRate();
        stream = playerStreamLine(bitRate, sampleRate, channels, true);
    } else {
        stream = playerStreamLine(m_winamp->bitRate(), 0, 0, false);
    }
    m_display->putText(stream.c_str(), 0, 3, 0, LcdAttempts);

    // A track change whose time line was lost is painted in full again next time.
    if (trackChanged && timeLineShown)
        m_shownTrack = trackNumber;
}
