// The status line and RemoteThread::refreshStatus, which gathers Winamp's figures for it and hands
// the title and the line to the GUI thread.
#include "StatusLine.h"

#include "RemoteThread.h"

QString statusLine(const StatusFigures &f)
{
    return QString::asprintf("%d KBPS  %d KHz  %d CH  Pos=%s  Len=%s  TrkNb=%d  Status=%d ir=%8.8X",
        f.bitRate, f.sampleRate, f.channels, f.positionText.toLatin1().constData(),
        f.lengthText.toLatin1().constData(), f.trackNumber, f.status,
        static_cast<unsigned>(f.lastKey));
}

void RemoteThread::refreshStatus(std::uint32_t lastKey)
{
    QString title;
    m_winamp.displayTitle(title);
    emit titleTextChanged(title);

    // Winamp is asked in this order; the line shows the bit rate first.
    StatusFigures figures;
    figures.sampleRate = m_winamp.sampleRate();
    figures.bitRate = m_winamp.bitRate();
    figures.channels = m_winamp.channels();
    char text[64] = {};
    m_winamp.positionText(text);
    figures.positionText = QString::fromLatin1(text);
    m_winamp.lengthText(text);
    figures.lengthText = QString::fromLatin1(text);
    m_winamp.trackAndStatus(&figures.trackNumber, &figures.status);
    figures.lastKey = lastKey;
    emit statusTextChanged(statusLine(figures));
}
