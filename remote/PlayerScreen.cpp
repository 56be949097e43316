// The pure helpers that build the lines of the Winamp screen (the loop's painter is in
// LoopPlayerScreen.cpp): the title line, the checked times, the progress value, the time and
// stream lines and the time of day.
#include "PlayerScreen.h"

#include "LcdText.h"

#include <algorithm>

namespace {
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
