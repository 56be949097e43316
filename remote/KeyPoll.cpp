// RemoteThread::pollKey: reads one key from the display unit, finds the row it acts as (a code of
// the key table, or one PELOX.INI gives to a row), performs that row for the current mode, and
// after a non-repeating key waits until the remote has fallen silent, so that one press acts once.
#include "RemoteThread.h"

#include "KeyMap.h"
#include "LcdText.h"
#include "MediaPlayerControl.h"
#include "TvViewerControl.h"

#include <mutex>
#include <utility>

namespace {
constexpr int SilenceReadAttempts = 15;
constexpr int SilentPollsNeeded = 11;
constexpr unsigned long SilentPollPauseMs = 10;
} // namespace

void RemoteThread::setKeyAliases(const std::vector<KeyAlias> &aliases)
{
    KeyLookup keys(aliases);
    {
        std::lock_guard<std::mutex> hold(m_keysLock);
        std::swap(m_keys, keys);
    }
    // The lookup replaced is freed here, outside the lock.
}

std::uint32_t RemoteThread::pollKey(Mode &requestedMode, Mode currentMode)
{
    requestedMode = NoMode;
    std::uint32_t key = DisplayUnit::NoKey;
    if (!m_display->readKey(key, LcdAttempts))
        key = DisplayUnit::NoKey;

    MediaPlayerControl mediaPlayer(*m_windowSystem);
    TvViewerControl tv(*m_windowSystem);

    // Rows belong to the key table, not to the lookup, so a row found stays valid when
    // setKeyAliases replaces the lookup during the poll.
    const KeyRow *row = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_keysLock);
        row = m_keys.find(key);
    }
    if (row) {
        const KeyCell &cell = keyCellFor(*row, currentMode);
        performKey(cell.action, row->requestedMode, requestedMode, mediaPlayer, tv);
        if (cell.label)
            m_display->putText(cell.label, LabelFont, LabelRow, LabelColumn, LcdAttempts);
    }
    if (key == DisplayUnit::NoKey || !row || row->repeating)
        return key;

    // The 'Y' belongs to the row, so a code given to a panel key's row is confirmed as that key is,
    // and a code given to a remote key's row never is, whatever its bits.
    if (confirmedWithY(row->code))
        m_display->commandY(LcdAttempts);
    waitForSilence();
    return key;
}

void RemoteThread::performKey(KeyAction action, Mode keyMode, Mode &requestedMode,
    MediaPlayerControl &mediaPlayer, TvViewerControl &tv)
{
    switch (action) {
    case KeyAction::Nothing:
        return;
    case KeyAction::RequestMode:
        requestedMode = keyMode;
        return;
    case KeyAction::ToggleVisibility:
        emit visibilityToggleRequested();
        return;
    case KeyAction::LevelToggle:
        m_level = levelToggled(m_level);
        m_display->setLevel(m_level, LcdAttempts);
        return;
    case KeyAction::LevelUp:
        m_level = levelRaised(m_level);
        m_display->setLevel(m_level, LcdAttempts);
        return;
    case KeyAction::LevelDown:
        m_level = levelLowered(m_level);
        m_display->setLevel(m_level, LcdAttempts);
        return;
    case KeyAction::WinampPlayPause:
        return m_winamp.playPause();
    case KeyAction::WinampPrevious:
        return m_winamp.previous();
    case KeyAction::WinampNext:
        return m_winamp.next();
    case KeyAction::WinampStop:
        return m_winamp.stop();
    case KeyAction::Winamp40023:
        return m_winamp.command40023();
    case KeyAction::Winamp40060:
        return m_winamp.command40060();
    case KeyAction::Winamp40061:
        return m_winamp.command40061();
    case KeyAction::WinampFull:
        return m_winamp.full();
    case KeyAction::WinampVolumeUp:
        return m_winamp.volumeUp();
    case KeyAction::WinampVolumeDown:
        return m_winamp.volumeDown();
    case KeyAction::WinampToggleMute:
        return m_winamp.toggleMute();
    case KeyAction::MediaPlay:
        return mediaPlayer.play();
    case KeyAction::MediaPause:
        return mediaPlayer.pause();
    case KeyAction::MediaStop:
        return mediaPlayer.stop();
    case KeyAction::MediaPrevious:
        return mediaPlayer.previous();
    case KeyAction::MediaNext:
        return mediaPlayer.next();
    case KeyAction::MediaVolumeUp:
        return mediaPlayer.volumeUp();
    case KeyAction::MediaVolumeDown:
        return mediaPlayer.volumeDown();
    case KeyAction::MediaMute:
        return mediaPlayer.mute();
    case KeyAction::TvChannelUp:
        return tv.channelUp();
    case KeyAction::TvChannelDown:
        return tv.channelDown();
    case KeyAction::TvVolumeUp:
        return tv.volumeUp();
    case KeyAction::TvVolumeDown:
        return tv.volumeDown();
    case KeyAction::TvMute:
        return tv.mute();
    case KeyAction::TvFull:
        return tv.full();
    }
}

// Reads keys until 11 reads in a row have brought none, pausing 10 ms after each empty one. Keys
// read here are dropped; a read that fails counts as empty, so a silent unit ends the wait too.
void RemoteThread::waitForSilence()
{
    int silentPolls = 0;
    while (silentPolls < SilentPollsNeeded) {
        std::uint32_t key = DisplayUnit::NoKey;
        const bool read = m_display->readKey(key, SilenceReadAttempts);
        if (read && key != DisplayUnit::NoKey) {
            silentPolls = 0;
            continue;
        }
        QThread::msleep(SilentPollPauseMs);
        ++silentPolls;
    }
}
