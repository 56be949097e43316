// LcdImage: the emulated LCD as a QImage, for the PNG dumps of the headless mode. At scale 1 the
// image is exactly 122 x 32, one pixel per dot: set dots dark, clear dots light. Larger scales
// repeat each dot as a square of scale x scale pixels (no smoothing). Also the PNG writer that
// the dumps share, which tells a file that could not be written whole.
#pragma once

#include "Framebuffer.h"

#include <QImage>
#include <QString>

QImage lcdImage(const Framebuffer::Dots &dots, int scale);
// Writes image as a PNG file; false when any of it could not be written (a full disk included).
bool writePng(const QImage &image, const QString &file);
// Writes the PNG; false (and a reason in error) when the file cannot be written.
bool saveLcdPng(const Framebuffer::Dots &dots, int scale, const QString &file, QString &error);
