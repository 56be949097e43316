// LcdText: what the loop and its screens share when they write to the LCD: the attempt count of
// an ordinary display request, and printf-style building of the short Latin-1 texts they send.
#pragma once

#include <cstdio>
#include <string>

// Attempts of every display request of the loop, except the player screen's title line (10) and
// the reads of the wait for silence (15).
constexpr int LcdAttempts = 7;

// The text that pattern gives with args (printf conventions); the LCD's texts are all far shorter
// than the buffer.
template<typename... Args> std::string lcdText(const char *pattern, Args... args)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}
