// WindowTexts: which of a cycle's two window texts the loop hands over. The status line's
// position ("Pos=1:05.30") changes with every cycle of a playing track; a line that differs from
// the one last handed over in its position only is handed over at most once a second, a line or
// title equal to the one last handed over not at all, and any other change at once, so a key's
// ir= or a new title shows in the same cycle. The window shows what it is handed, so it wakes
// once a second for a playing track instead of twice a cycle.
#pragma once

#include <chrono>
#include <optional>
#include <string>

// How often at most a line that changed only in its position is handed over.
constexpr std::chrono::milliseconds StatusPositionEvery { 1000 };

// Whether two status lines differ, and only in their "Pos=" field.
bool onlyPositionDiffers(const std::string &handed, const std::string &next);

class WindowTexts
{
public:
    using Clock = std::chrono::steady_clock;

    // Whether title is to be handed over now (the first one always is); remembers it if so.
    bool takeTitle(const std::string &title);
    // Whether status, made at now, is to be handed over; remembers it and the time if so.
    bool takeStatus(const std::string &status, Clock::time_point now);

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_status;
    Clock::time_point m_statusAt {};
};
