// WindowTexts: compares each text with the one last handed over. A line held back is not kept:
// the next cycle's line is compared with the last one handed over again, so the latest position
// goes out in the first cycle after its second is up, a paused player's included.
#include "WindowTexts.h"

namespace {
// The line without its "Pos=" field (up to the next space), or the whole line when it has none.
std::string withoutPosition(const std::string &line)
{
    const std::size_t at = line.find("Pos=");
    if (at == std::string::npos)
        return line;
    const std::size_t end = line.find(' ', at);
    return line.substr(0, at) + (end == std::string::npos ? std::string() : line.substr(end));
}
} // namespace

bool onlyPositionDiffers(const std::string &handed, const std::string &next)
{
    return handed != next && handed.find("Pos=") != std::string::npos
        && withoutPosition(handed) == withoutPosition(next);
}

bool WindowTexts::takeTitle(const std::string &title)
{
    if (m_title == title)
        return false;
    m_title = title;
    return true;
}

bool WindowTexts::takeStatus(const std::string &status, Clock::time_point now)
{
    if (m_status) {
        if (*m_status == status)
            return false;
        if (onlyPositionDiffers(*m_status, status) && now - m_statusAt < StatusPositionEvery)
            return false;
    }
    m_status = status;
    m_statusAt = now;
    return true;
}
