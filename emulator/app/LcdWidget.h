// LcdWidget: the emulated LCD on screen. Dots are drawn as squares at the largest whole scale
// that fits, with a one-pixel gap between them from scale 3 up (the dot pitch) and no
// smoothing. The backlight's brightness follows the level ('F'); clear dots stay faintly
// visible as on a real panel, and the contrast setting ('B') darkens the set dots.
#pragma once

#include "Framebuffer.h"

#include <QWidget>

class LcdWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LcdWidget(QWidget *parent = nullptr);

    void setState(const Framebuffer::Dots &dots, int level, int contrast);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Framebuffer::Dots m_dots {};
    int m_level = 255;
    int m_contrast = 32;
};
