// pelox-emulator-screens: paints a sample player screen or analog clock on a display unit (real
// or emulated) with the application's own DisplayUnit, so the emulator's window can be shown and
// photographed with real frames before the whole system runs. The layouts follow the player and
// clock screens: title in font 0, time and stream lines, progress and volume indicators, time of
// day; clock face of radius 15 at (15, 106) with its three hands and the texts in font 3.
//
//   pelox-emulator-screens PORT player|clock
#include "DisplayUnit.h"
#include "SerialPort.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const double Pi = 3.1415926535897;

void hand(DisplayUnit &unit, double angle, int length, int colour)
{
    const int column = static_cast<int>(std::sin(angle) * length + 106.0);
    const int row = static_cast<int>(std::cos(angle) * length + 15.0);
    unit.drawLine(15, 106, row, column, colour, 7);
}

void player(DisplayUnit &unit)
{
    std::string title = "Nightwalker - Lanterns over the Harbour";
    title.resize(40, ' ');
    unit.putText(title.c_str(), 0, 0, 0, 10);
    unit.putText(" 1:05/ 3:12", 0, 2, 0, 7);
    unit.showProgress(65 * 255 / 192, 2, 70, 7);
    unit.putText("10:08", 2, 2, 92, 7);
    unit.showVolume(127, 3, 99, 7);
    unit.putText("128KBPS 44KHz ST", 0, 3, 0, 7);
}

void clock(DisplayUnit &unit)
{
    const int h = 10, m = 8, s = 30;
    unit.putText(" 10:08.30  ", 3, 0, 0, 7);
    unit.putText(" 5/03/2026 ", 3, 1, 0, 7);
    unit.drawCircle(15, 106, 15, 7);
    hand(unit, Pi - (m * (1.0 / 60) + (h % 12)) * (Pi / 6), 8, 1);
    hand(unit, Pi - (2 * m) * (Pi / 60), 11, 1);
    hand(unit, Pi - (2 * s) * (Pi / 60), 14, 1);
    unit.putText(" +21\xB0"
                 "C ",
        3, 3, 0, 7);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "player") != 0 && std::strcmp(argv[2], "clock") != 0)) {
        std::fprintf(stderr, "usage: pelox-emulator-screens PORT player|clock\n");
        return 2;
    }
    SerialPort port;
    if (port.open(argv[1], 57600, true, 100) != 1) {
        std::fprintf(stderr, "pelox-emulator-screens: cannot open %s\n", argv[1]);
        return 1;
    }
    DisplayUnit unit(port); // clears the LCD
    unit.commandY(7);
    unit.setLevel(255, 7);
    if (std::strcmp(argv[2], "player") == 0)
        player(unit);
    else
        clock(unit);
    port.close();
    return 0;
}
