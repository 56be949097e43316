// PlayerScreen: the pieces of the Winamp screen that do not talk to anything: the 40-character
// title line, the clean-up of Winamp's position and length figures, the progress value and the
// texts of the time and stream lines. The loop's painter (LoopPlayerScreen.cpp) sends them.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

constexpr int TitleLineLength = 40;

// The first 40 Latin-1 bytes of the title, blank-filled to 40.
std::string playerTitleLine(const QByteArray &latin1Title);

struct PlayerTimes
{
    std::int8_t positionMinutes = 0;
    std::int8_t positionSeconds = 0;
    std::int8_t lengthMinutes = 0;
    std::int8_t lengthSeconds = 0;
};

// A stopped player or an out-of-range position shows 0:00; an out-of-range length shows 0:01.
PlayerTimes validPlayerTimes(PlayerTimes times, std::int32_t status);
// Position x 255 / length in whole seconds (0 without a length); not limited to 255.
std::int32_t playerProgress(const PlayerTimes &times);

// " 1:05/ 3:12" when the track changed, else " 1:05".
std::string playerTimeLine(const PlayerTimes &times, bool trackChanged);
// "128KBPS 44KHz ST" when the track changed (stereo when channels is 2), else "128".
std::string playerStreamLine(
    std::int32_t bitRate, std::int32_t sampleRate, std::int32_t channels, bool trackChanged);
// " 9:05"
std::string timeOfDayText(int hour, int minute);
