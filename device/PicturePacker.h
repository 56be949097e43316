// PicturePacker: turns a 122 x 32 ASCII-art drawing ('#' a set dot, '.' a clear one; one text
// line per dot row, top row first) into the display unit's 488-byte picture layout: eight blocks
// of 61 bytes, the left halves (columns 0-60) of bands 0-3 then the right halves (columns
// 61-121), one byte per column of a band, bit 0 being the band's top dot. It is constexpr, so the
// built-in pictures are packed by the compiler from their drawings.
#pragma once

#include <array>
#include <cstdint>

namespace picture_packer {

constexpr int Columns = 122;
constexpr int Rows = 32;
constexpr int HalfColumns = Columns / 2; // 61, one block's bytes
constexpr int Bands = Rows / 8; // 4 bands of 8 dot rows
constexpr int PictureSize = 2 * Bands * HalfColumns; // 488

using Picture = std::array<std::uint8_t, PictureSize>;

// True when there are 32 lines of exactly 122 characters, each '#' or '.'.
constexpr bool isWellFormed(const char *const *rows)
{
    for (int y = 0; y < Rows; ++y) {
        int x = 0;
        for (; rows[y][x] != '\0'; ++x) {
            if (x >= Columns || (rows[y][x] != '#' && rows[y][x] != '.'))
                return false;
        }
        if (x != Columns)
            return false;
    }
    return true;
}

// The byte offset within the picture that holds dot (column, row); its bit is row % 8.
constexpr int byteOffset(int column, int row)
{
    const int half = column / HalfColumns;
    const int band = row / 8;
    return (half * Bands + band) * HalfColumns + column % HalfColumns;
}

constexpr Picture pack(const char *const *rows)
{
    Picture picture {};
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < Columns; ++x) {
            if (rows[y][x] == '#')
                picture[byteOffset(x, y)] |= static_cast<std::uint8_t>(1u << (y % 8));
        }
    }
    return picture;
}

} // namespace picture_packer
