// Hand angles and tips of the analog clock face.
#include "ClockHands.h"

#include <cmath>

namespace {
// The 13-decimal value of pi, not M_PI: with it the tips at 5:00, 11:00 and the seconds 25 and 55
// fall one dot left of the exact value, as the face has always been drawn.
constexpr double Pi = 3.1415926535897;
const double HourStep = Pi / 6;
const double MinuteStep = Pi / 60;
const double OneSixtieth = 1.0 / 60;
} // namespace

double hourHandAngle(int hour, int minute)
{
    return Pi - (minute * OneSixtieth + hour % 12) * HourStep;
}

double minuteHandAngle(int minute)
{
    return Pi - (2 * minute) * MinuteStep;
}

double secondHandAngle(int second)
{
    return Pi - (2 * second) * MinuteStep;
}

HandTip handTip(double angle, int length)
{
    const int column = static_cast<int>(std::sin(angle) * length + double(ClockCentreColumn));
    const int row = static_cast<int>(std::cos(angle) * length + double(ClockCentreRow));
    return { row, column };
}
