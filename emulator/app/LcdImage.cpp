// Conversion of the framebuffer's dots into a plain two-colour image and its PNG file.
#include "LcdImage.h"

#include <QBuffer>
#include <QColor>
#include <QFile>

namespace {
const QRgb SetDot = qRgb(0x10, 0x18, 0x30);
const QRgb ClearDot = qRgb(0xC8, 0xD8, 0x90);
} // namespace

QImage lcdImage(const Framebuffer::Dots &dots, int scale)
{
    // The bounds keep the divisions below from dividing by zero and limit the image to 7808 x 2048
    // pixels, at scale 64.
    scale = qBound(1, scale, 64);
    QImage image(Framebuffer::Width * scale, Framebuffer::Height * scale, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // At scale 4, pixel x 9, y 5 falls in column 2 of row 1, which is dots[124].
        for (int x = 0; x < image.width(); ++x)
            line[x] = dots[(y / scale) * Framebuffer::Width + x / scale] ? SetDot : ClearDot;
    }
    return image;
}

// The image is encoded in memory first and then written in one go, so that a write refused by the
// disk (which QImage::save would leave in the file's buffer, unseen) fails the save.
bool writePng(const QImage &image, const QString &file)
{
    QByteArray bytes;
    QBuffer encoded(&bytes);
    if (!encoded.open(QIODevice::WriteOnly) || !image.save(&encoded, "PNG"))
        return false;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (out.write(bytes) != bytes.size() || !out.flush())
        return false;
    out.close();
    return out.error() == QFileDevice::NoError;
}

bool saveLcdPng(const Framebuffer::Dots &dots, int scale, const QString &file, QString &error)
{
    if (writePng(lcdImage(dots, scale), file))
        return true;
    error = QStringLiteral("cannot write %1").arg(file);
    return false;
}
