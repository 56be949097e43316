// Painting of the LCD: a bezel, the backlit glass and one rectangle per dot, all on whole pixels.
#include "LcdWidget.h"

#include <QPainter>

namespace {

constexpr int Border = 3; // dots of glass around the matrix

// Blends each channel linearly: t 0 gives a, t 1 gives b. Keep t within 0 to 1, as fromRgbF needs
// channels in that range.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
        a.greenF() + (b.greenF() - a.greenF()) * t, a.blueF() + (b.blueF() - a.blueF()) * t);
}

} // namespace

LcdWidget::LcdWidget(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself; its bezel fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps its own copy of the dots, so a later paint does not depend on the caller's array. update()
// only schedules the paint, and several calls before it lead to one.
void LcdWidget::setState(const Framebuffer::Dots &dots, int level, int contrast)
{
    m_dots = dots;
    m_level = level;
    m_contrast = contrast;
    update();
}

QSize LcdWidget::sizeHint() const
{
    // With the glass border the matrix is 128 x 38 cells, so this asks for 640 x 190 pixels.
    return QSize((Framebuffer::Width + 2 * Border) * 5, (Framebuffer::Height + 2 * Border) * 5);
}

QSize LcdWidget::minimumSizeHint() const
{
    return QSize((Framebuffer::Width + 2 * Border) * 2, (Framebuffer::Height + 2 * Border) * 2);
}

void LcdWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), QColor(0x2a, 0x2a, 0x2e)); // bezel

    const int cellsWide = Framebuffer::Width + 2 * Border;
    const int cellsHigh = Framebuffer::Height + 2 * Border;
    // A widget of 700 x 300 gives min(5, 7) = 5, leaving margins of 30 and 55 pixels. The lower
    // bound of 1 keeps the dots drawn in a widget smaller than the matrix.
    const int scale = std::max(1, std::min(width() / cellsWide, height() / cellsHigh));
    const int x0 = (width() - cellsWide * scale) / 2;
    const int y0 = (height() - cellsHigh * scale) / 2;

    // Backlight from dark (level 0) to a bright yellow-green (level 255).
    const double light = m_level / 255.0;
    const QColor glass = mix(QColor(0x3c, 0x46, 0x2c), QColor(0xb4, 0xd8, 0x5a), light);
    const QColor ghost = glass.darker(112);
    // Contrast 0 still gives 55 % ink, 32 about 78 %, and 63 or more the full ink colour.
    const double ink = 0.55 + 0.45 * std::min(m_contrast, 63) / 63.0;
    const QColor set = mix(glass, QColor(0x0c, 0x14, 0x24), ink);
    p.fillRect(x0, y0, cellsWide * scale, cellsHigh * scale, glass);

    const int gap = scale >= 3 ? 1 : 0;
    const int size = scale - gap;
    for (int row = 0; row < Framebuffer::Height; ++row) {
        for (int column = 0; column < Framebuffer::Width; ++column) {
            const bool on = m_dots[row * Framebuffer::Width + column] != 0;
            p.fillRect(x0 + (column + Border) * scale, y0 + (row + Border) * scale, size, size,
                on ? set : ghost);
        }
    }
}
