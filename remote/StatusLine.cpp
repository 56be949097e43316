// The status line's text, built from the figures the loop gathers (LoopStatus.cpp).
#include "StatusLine.h"

QString statusLine(const StatusFigures &f)
{
    const QString line
        = QString::asprintf("%d KBPS  %d KHz  %d CH  Pos=%s  Len=%s  TrkNb=%d  Status=%d ir=%8.8X",
            f.bitRate, f.sampleRate, f.channels, f.positionText.toLatin1().constData(),
            f.lengthText.toLatin1().constData(), f.trackNumber, f.status,
            static_cast<unsigned>(f.lastKey));
    return f.player.isEmpty() ? line : f.player + QStringLiteral(": ") + line;
}
