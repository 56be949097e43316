// Framebuffer: the emulated display unit's 122 x 32 one-bit LCD memory and the drawing the unit's
// firmware does on it: dots, lines, circle outlines, text in the four fonts, the volume and
// progress indicators and 61-byte picture blocks. It has no lock of its own; EmulatedUnit guards
// it. Columns run 0-121 from the left, rows 0-31 from the top; anything outside is clipped.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Framebuffer
{
public:
    static constexpr int Width = 122;
    static constexpr int Height = 32;
    static constexpr int BandHeight = 8; // one text row
    static constexpr int GlyphWidth = 6; // cell of every font, spacing included
    static constexpr int FontCount = 4;
    static constexpr int VolumeWidth = 23; // columns 99-121 when placed at column 99
    static constexpr int ProgressWidth = 22; // columns 70-91 when placed at column 70
    static constexpr int PictureBlockSize = 61;

    // Row-major, one byte per dot (0 or 1): index row * Width + column.
    using Dots = std::array<std::uint8_t, Width * Height>;

    void clear();
    bool dot(int column, int row) const;
    void setDot(int column, int row, bool on);
    const Dots &dots() const { return m_dots; }

    // 32 lines of 122 characters, '#' for a set dot and '.' for a clear one, each ending in '\n'.
    std::string asciiArt() const;

    // Text of Latin-1 bytes with its first cell at (text row, dot column). Font 0 wraps a
    // character that would cross the right edge to column 0 of the next text row; the other
    // fonts clip there. A row outside 0-3 or a font outside 0-3 draws nothing.
    void drawText(int font, int textRow, int column, const std::uint8_t *text, int length);
    // Bresenham line between two dots, setting (on) or clearing them.
    void drawLine(int fromRow, int fromColumn, int toRow, int toColumn, bool on);
    // Outline of a circle in set dots (midpoint algorithm).
    void drawCircle(int centreRow, int centreColumn, int radius);
    // A ramp of VolumeWidth columns rising to the right, filled up to value/255 of its width.
    void drawVolume(int value, int textRow, int column);
    // A framed bar over ProgressWidth columns (the last one kept blank as a gap), filled up to
    // value/255 of its inner width.
    void drawProgress(int value, int textRow, int column);
    // Block index = 2 * band + half; byte x is column 61 * half + x, bit b is row 8 * band + b.
    // An index above 7 draws nothing.
    void putPictureBlock(int index, const std::uint8_t *data);

private:
    void fillRect(int column, int row, int width, int height, bool on);

    Dots m_dots {};
};
