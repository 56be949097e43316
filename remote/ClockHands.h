// ClockHands: the geometry of the analog clock face: centre, radius, hand lengths, the angle of
// each hand and the dot its tip lands on. The angles use pi as 3.1415926535897 and the sine is
// truncated before the cosine; the face on the LCD depends on exactly these values.
#pragma once

constexpr int ClockCentreRow = 15;
constexpr int ClockCentreColumn = 106;
constexpr int ClockRadius = 15;
constexpr int HourHandLength = 8;
constexpr int MinuteHandLength = 11;
constexpr int SecondHandLength = 14;

struct HandTip
{
    int row;
    int column;
};

inline bool operator==(const HandTip &a, const HandTip &b)
{
    return a.row == b.row && a.column == b.column;
}

// Radians; pi points up, pi/2 to the right.
double hourHandAngle(int hour, int minute);
double minuteHandAngle(int minute);
double secondHandAngle(int second);
HandTip handTip(double angle, int length);
