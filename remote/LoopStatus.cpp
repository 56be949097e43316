// The cycle's snapshot of the music player, and the window's texts made from it: the title, the
// status line with the player's figures, the last key code and the followed player's name (each
// handed over when WindowTexts says it is due), and the player's volume and name whenever they
// differ from the ones the window was last told. All leave through LoopEvents (the GUI thread
// shows them).
#include "LoopEngine.h"

#include "LoopEvents.h"
#include "PositionSplit.h"
#include "StatusLine.h"

void LoopEngine::takeSnapshot()
{
    m_snapshot = player(PlayerRole::Music).snapshot();
    m_title = m_titleCleaner.clean(QString::fromLatin1(
        m_snapshot.title.data(), static_cast<qsizetype>(m_snapshot.title.size())));
}

void LoopEngine::refreshStatus()
{
    const PlayerSnapshot &s = m_snapshot;
    const std::string title = m_title.toStdString();
    if (m_windowTexts.takeTitle(title))
        m_events.titleText(title);

    StatusFigures figures;
    figures.sampleRate = s.sampleRate;
    figures.bitRate = s.bitRate;
    figures.channels = s.channels;
    figures.positionText = QString::fromStdString(positionText(s.positionMs));
    figures.lengthText = QString::fromStdString(lengthText(s.lengthS));
    figures.trackNumber = s.trackNumber;
    figures.status = s.status;
    figures.lastKey = m_lastKey;
    figures.player = QString::fromStdString(s.name);
    const std::string status = statusLine(figures).toStdString();
    if (m_windowTexts.takeStatus(status, Clock::now()))
        m_events.statusText(status);
    m_events.textsMade();

    if (m_screen.handedPlayer != s.name) {
        m_screen.handedPlayer = s.name;
        m_events.playerName(s.name);
    }

    const std::int32_t volume = s.found ? (s.muted ? 0 : s.volume) : -1;
    if (volume >= 0 && volume != m_screen.handedVolume) {
        m_screen.handedVolume = volume;
        m_events.playerVolume(volume);
    }
}
