// The Winamp screen: RemoteThread::playerScreen and the pure helpers that build its lines. The
// title, the length and the stream figures are written in full only when the track changes; in
// the other cycles the short forms overwrite just the position and the bit rate.
#include "PlayerScreen.h"

#include "LcdText.h"
#include "RemoteThread.h"

#include <QDateTime>

#include <algorithm>

namespace {
constexpr int TitleAttempts = 10;

bool outside(int value, int low, int high)
{
    return value < low || value > high;
}
} // namespace

std::string playerTitleLine(const QByteArray &latin1Title)
{
    std::string line(TitleLineLength, ' ');
    const int kept = std::min<int>(TitleLineLength, latin1Title.size());
    for (int i = 0; i < kept; ++i)
        line[i] = latin1Title.at(i);
    return line;
}

PlayerTimes validPlayerTimes(PlayerTimes t, std::int32_t status)
{
    if (status == 0 || outside(t.positionMinutes, 0, 99) || outside(t.positionSeconds, 0, 59)) {
        t.positionMinutes = 0;
        t.positionSeconds = 0;
    }
    if (outside(t.lengthMinutes, 0, 99) || outside(t.lengthSeconds, 0, 59)) {
        t.lengthMinutes = 0;
        t.lengthSeconds = 1;
    }
    return t;
}

std::int32_t playerProgress(const PlayerTimes &t)
{
    const std::int32_t length = t.lengthMinutes * 60 + t.lengthSeconds;
    if (length == 0)
        return 0;
    return (t.positionMinutes * 60 + t.positionSeconds) * 255 / length;
}

std::string playerTimeLine(const PlayerTimes &t, bool trackChanged)
{
    if (trackChanged)
        return lcdText("%2.1d:%2.2d/%2.1d:%2.2d", t.positionMinutes, t.positionSeconds,
            t.lengthMinutes, t.lengthSeconds);
    return lcdText("%2.1d:%2.2d", t.positionMinutes, t.positionSeconds);
}

std::string playerStreamLine(
    std::int32_t bitRate, std::int32_t sampleRate, std::int32_t channels, bool trackChanged)
{
    if (trackChanged)
        return lcdText("%3.2dKBPS %2.2dKHz %s", bitRate, sampleRate, channels == 2 ? "ST" : "Mo");
    return lcdText("%3.2d", bitRate);
}

std::string timeOfDayText(int hour, int minute)
{
    return lcdText("%2.1d:%2.2d", hour, minute);
}

void RemoteThread::playerScreen()
{
    std::int32_t trackNumber = 0;
    std::int32_t status = 0;
    m_winamp.trackAndStatus(&trackNumber, &status);
    QString title;
    m_winamp.displayTitle(title);

    const bool trackChanged = trackNumber != m_shownTrack;
    if (trackChanged)
        m_display->putText(playerTitleLine(title.toLatin1()).c_str(), 0, 0, 0, TitleAttempts);

    PlayerTimes times;
    std::int8_t hundredths = 0;
    m_winamp.positionParts(times.positionMinutes, times.positionSeconds, hundredths);
    m_winamp.lengthParts(times.lengthMinutes, times.lengthSeconds);
    times = validPlayerTimes(times, status);

    const bool timeLineShown
        = m_display->putText(playerTimeLine(times, trackChanged).c_str(), 0, 2, 0, LcdAttempts);
    // Only the low 8 bits of the progress value travel.
    m_display->showProgress(playerProgress(times) & 0xFF, 2, 70, LcdAttempts);

    const QTime now = localNow().time();
    m_display->putText(timeOfDayText(now.hour(), now.minute()).c_str(), 2, 2, 92, LcdAttempts);
    m_display->showVolume(m_winamp.muted ? 0 : m_winamp.volume, 3, 99, LcdAttempts);

    std::string stream;
    if (trackChanged) {
        const std::int32_t channels = m_winamp.channels();
        const std::int32_t sampleRate = m_winamp.sampleRate();
        const std::int32_t bitRate = m_winamp.bitRate();
        stream = playerStreamLine(bitRate, sampleRate, channels, true);
    } else {
        stream = playerStreamLine(m_winamp.bitRate(), 0, 0, false);
    }
    m_display->putText(stream.c_str(), 0, 3, 0, LcdAttempts);

    // A track change whose time line was lost is painted in full again next time.
    if (trackChanged && timeLineShown)
        m_shownTrack = trackNumber;
}
