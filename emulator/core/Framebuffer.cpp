// The emulated LCD's drawing: every operation writes dots through setDot, which clips to the
// 122 x 32 area, so no argument byte can reach outside the framebuffer.
#include "Framebuffer.h"

#include "Fonts.h"

#include <cstdlib>

// Turns drawing requests into single dots in one row-major array, which dot() and asciiArt() read
// back. Text, indicators and picture blocks are placed by bands of eight rows, while lines,
// circles and rectangles take plain dot coordinates. Text cells, indicators and picture blocks
// overwrite their whole area, so they can be redrawn in place; lines and circles touch only the
// dots on their path.
void Framebuffer::clear()
{
    m_dots.fill(0);
}

bool Framebuffer::dot(int column, int row) const
{
    // The column needs its own check: column 122 of row 0 would otherwise read column 0 of row 1.
    // Dots outside read as clear.
    if (column < 0 || column >= Width || row < 0 || row >= Height)
        return false;
    return m_dots[row * Width + column] != 0;
}

void Framebuffer::setDot(int column, int row, bool on)
{
    if (column < 0 || column >= Width || row < 0 || row >= Height)
        return;
    m_dots[row * Width + column] = on ? 1 : 0;
}

std::string Framebuffer::asciiArt() const
{
    std::string art;
    art.reserve((Width + 1) * Height);
    for (int row = 0; row < Height; ++row) {
        for (int column = 0; column < Width; ++column)
            art += dot(column, row) ? '#' : '.';
        art += '\n';
    }
    return art;
}

void Framebuffer::drawText(int font, int textRow, int column, const std::uint8_t *text, int length)
{
    const int rows = Height / BandHeight;
    if (font < 0 || font >= FontCount || textRow < 0 || textRow >= rows)
        return;
    for (int i = 0; i < length; ++i) {
        // A cell fits up to column 116. From column 0, 20 characters fill columns 0-119 and the
        // 21st wraps or stops.
        if (column + GlyphWidth > Width) {
            if (font != 0)
                break;
            // Font 0 carries on at the start of the next text row.
            ++textRow;
            column = 0;
            if (textRow >= rows)
                break;
        }
        const fonts::Glyph g = fonts::glyph(font, text[i]);
        const int top = textRow * BandHeight;
        for (int y = 0; y < BandHeight; ++y) {
            // Clear glyph bits are written too, so new text replaces the old without a separate
            // erase.
            for (int x = 0; x < GlyphWidth; ++x)
                setDot(column + x, top + y, (g[y] & (0x20 >> x)) != 0);
        }
        column += GlyphWidth;
    }
}

void Framebuffer::drawLine(int fromRow, int fromColumn, int toRow, int toColumn, bool on)
{
    int x = fromColumn;
    int y = fromRow;
    const int dx = std::abs(toColumn - fromColumn);
    const int dy = -std::abs(toRow - fromRow);
    const int sx = fromColumn < toColumn ? 1 : -1;
    const int sy = fromRow < toRow ? 1 : -1;
    // dy is negative, so err balances the two axes and one pass may step both. From (0, 0) to row
    // 2, column 4, err starts at 2 and the row/column dots are 0/0, 1/1, 1/2, 2/3, 2/4.
    int err = dx + dy;
    for (;;) {
        setDot(x, y, on);
        if (x == toColumn && y == toRow)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Framebuffer::drawCircle(int centreRow, int centreColumn, int radius)
{
    int x = radius;
    int y = 0;
    int err = 1 - radius;
    // Walks one eighth of the outline and mirrors it. Radius 3 visits (3, 0), (3, 1) and (2, 2);
    // radius 0 sets just the centre and a negative radius draws nothing.
    while (x >= y) {
        const int points[8][2] = { { x, y }, { y, x }, { -y, x }, { -x, y }, { -x, -y }, { -y, -x },
            { y, -x }, { x, -y } };
        for (const auto &p : points)
            setDot(centreColumn + p[0], centreRow + p[1], true);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void Framebuffer::fillRect(int column, int row, int width, int height, bool on)
{
    for (int y = row; y < row + height; ++y) {
        for (int x = column; x < column + width; ++x)
            setDot(x, y, on);
    }
}

void Framebuffer::drawVolume(int value, int textRow, int column)
{
    const int top = textRow * BandHeight;
    const int bottom = top + BandHeight - 1;
    // Rounds down: 128 fills 11 columns, 255 all 23, and values below 12 none.
    const int filled = value * VolumeWidth / 255;
    fillRect(column, top, VolumeWidth, BandHeight, false);
    for (int i = 0; i < VolumeWidth; ++i) {
        // Heights run from 2 at the left to 8, the full band, at i = 22.
        const int height = 2 + i * (BandHeight - 2) / (VolumeWidth - 1);
        const int peak = bottom - height + 1;
        if (i < filled)
            fillRect(column + i, peak, 1, height, true);
        else
            setDot(column + i, peak, true); // the empty part keeps the ramp's slope
    }
}

void Framebuffer::drawProgress(int value, int textRow, int column)
{
    // The frame leaves the last column blank, a gap before the time of day that follows.
    const int top = textRow * BandHeight;
    const int outer = ProgressWidth - 1;
    const int inner = outer - 2;
    // The 19 columns between the side walls: 128 fills 9 of them, 255 all.
    const int filled = value * inner / 255;
    fillRect(column, top, ProgressWidth, BandHeight, false);
    fillRect(column, top + 1, outer, 1, true);
    fillRect(column, top + 6, outer, 1, true);
    fillRect(column, top + 1, 1, 6, true);
    fillRect(column + outer - 1, top + 1, 1, 6, true);
    fillRect(column + 1, top + 2, filled, 4, true);
}

void Framebuffer::putPictureBlock(int index, const std::uint8_t *data)
{
    if (index < 0 || index > 7)
        return;
    // Index 5 is band 2, right half: columns 61-121, rows 16-23. data must hold 61 bytes.
    const int band = index / 2;
    const int half = index % 2;
    for (int x = 0; x < PictureBlockSize; ++x) {
        for (int bit = 0; bit < BandHeight; ++bit)
            setDot(PictureBlockSize * half + x, BandHeight * band + bit, (data[x] >> bit) & 1);
    }
}
