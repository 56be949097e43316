// Fonts: the four 6 x 8 dot fonts of the emulated display unit, drawn for this project. Font 0 is
// the regular face, 1 bold, 2 bold (the time of day) and 3 regular (the clock screens). Every
// face is seven rows high with the eighth row left blank for line spacing (only the cedilla
// reaches into it), so texts on adjacent text rows never touch; an eight-row cell has no room for
// a taller face with that spacing. All four cover printable ASCII (0x20-0x7E) and Latin-1
// (0xA0-0xFF, the degree sign 0xB0 included). Other byte values draw as a blank cell.
#pragma once

#include <array>
#include <cstdint>

namespace fonts {

// One glyph: 8 rows from the top, bit 5 of each row the leftmost of the 6 columns.
using Glyph = std::array<std::uint8_t, 8>;

Glyph glyph(int font, std::uint8_t character);

} // namespace fonts
