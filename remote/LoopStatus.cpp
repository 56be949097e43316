// The window's texts of each cycle: Winamp's title, and the status line with Winamp's figures and
// the last key code, handed out through LoopEvents (the GUI thread shows them).
#include "LoopEngine.h"

#include "LoopEvents.h"
#include "StatusLine.h"
#include "WinampControl.h"

void LoopEngine::refreshStatus()
{
    QString title;
    m_winamp->displayTitle(title);
    m_events.titleText(title.toStdString());

    // Winamp is asked in this order; the line shows the bit rate first.
    StatusFigures figures;
    figures.sampleRate = m_winamp->sampleRate();
    figures.bitRate = m_winamp->bitRate();
    figures.channels = m_winamp->channels();
    char text[64] = {};
    m_winamp->positionText(text);
    figures.positionText = QString::fromLatin1(text);
    m_winamp->lengthText(text);
    figures.lengthText = QString::fromLatin1(text);
    m_winamp->trackAndStatus(&figures.trackNumber, &figures.status);
    figures.lastKey = m_lastKey;
    m_events.statusText(statusLine(figures).toStdString());
}
