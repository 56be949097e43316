// The loop's two clock screens. The analog one redraws its texts, the face and all three hands in
// every call, erasing a hand's old position only when its value changed; the digital one writes the
// time and the temperature once per second.
#include "LoopEngine.h"

#include "ClockHands.h"
#include "DisplayUnit.h"
#include "LcdText.h"
#include "LocalClock.h"

#include <QDateTime>

#include <string>

namespace {
constexpr int TextFont = 3;

// 0xB0 is the degree sign in the unit's Latin-1 font.
std::string analogTemperatureText(int celsius)
{
    return lcdText(" %+2.2d\xB0"
                   "C ",
        celsius);
}
} // namespace

void LoopEngine::analogClockScreen()
{
    const QDateTime now = m_clock->now();
    const int h = now.time().hour();
    const int m = now.time().minute();
    const int s = now.time().second();
    m_display->putText(
        lcdText(" %2.1d:%2.2d.%2.2d  ", h, m, s).c_str(), TextFont, 0, 0, LcdAttempts);
    const QDate date = now.date();
    m_display->putText(lcdText("%2.1d/%2.2d/%d ", date.day(), date.month(), date.year()).c_str(),
        TextFont, 1, 0, LcdAttempts);
    m_display->drawCircle(ClockCentreRow, ClockCentreColumn, ClockRadius, LcdAttempts);

    const auto drawHand = [this](double angle, int length, int colour) {
        const HandTip tip = handTip(angle, length);
        m_display->drawLine(
            ClockCentreRow, ClockCentreColumn, tip.row, tip.column, colour, LcdAttempts);
    };
    // The old hour hand is erased where it was drawn in the last call before the hour changed.
    if (h != m_shownHour) {
        drawHand(hourHandAngle(m_shownHour, m_shownMinute), HourHandLength, 0);
        m_shownHour = h;
    }
    if (m != m_shownMinute) {
        drawHand(minuteHandAngle(m_shownMinute), MinuteHandLength, 0);
        m_shownMinute = m;
    }
    if (s != m_shownSecond) {
        drawHand(secondHandAngle(m_shownSecond), SecondHandLength, 0);
        m_shownSecond = s;
    }
    drawHand(hourHandAngle(h, m), HourHandLength, 1);
    drawHand(minuteHandAngle(m), MinuteHandLength, 1);
    drawHand(secondHandAngle(s), SecondHandLength, 1);

    std::int8_t celsius = 0;
    if (!m_display->readTemperature(celsius, 0, LcdAttempts))
        celsius = 0;
    m_display->putText(analogTemperatureText(celsius).c_str(), TextFont, 3, 0, LcdAttempts);
}

void LoopEngine::digitalClockScreen()
{
    const QTime now = m_clock->now().time();
    const int s = now.second();
    if (s == m_shownSecond)
        return;
    m_display->putText(lcdText(" %2.1d:%2.2d.%2.2d ", now.hour(), now.minute(), s).c_str(),
        TextFont, 0, 41, LcdAttempts);
    std::int8_t celsius = 0;
    if (!m_display->readTemperature(celsius, 0, LcdAttempts))
        celsius = 0;
    m_display->putText(lcdText(" %+2.2d ", int(celsius)).c_str(), TextFont, 2, 60, LcdAttempts);
    m_shownSecond = s;
}
