// MprisWindowSystem: the Linux window system. It presents one MPRIS media player on the session
// bus as Winamp's main window (class "Winamp v2.x", also found by the title "Winamp"), builds
// that window's text from the player's metadata and answers Winamp's WM_COMMAND commands and
// WM_USER queries from MPRIS. Which player is chosen again at every search: the one the settings
// name, else the one that is playing, else the first by bus name. Every message is answered
// within a time limit; without a bus there is no window. Safe to use from several threads.
#pragma once

#include "MprisBus.h"
#include "WindowSystem.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MprisWindowSystem final : public WindowSystem
{
public:
    struct Options
    {
        // The bus-name suffix of the player to present ("vlc" for org.mpris.MediaPlayer2.vlc or
        // org.mpris.MediaPlayer2.vlc.instance42); empty lets the bridge choose. Asked at every
        // search.
        std::function<QString()> configuredPlayer;
        // Time one search or one message may take in all.
        std::chrono::milliseconds limit { MessageTimeLimitMs };
        // How long a player that let a call time out is left alone.
        std::chrono::milliseconds quietPeriod { 1000 };
    };

    static const char *const WindowClass; // "Winamp v2.x"

    explicit MprisWindowSystem(Options options);

    WindowHandle findWindow(const char *className, const char *title) override;
    std::string windowText(WindowHandle window) override;
    std::intptr_t sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
        std::intptr_t lParam) override;

private:
    // What the bridge remembers of one player connection; its handle is never reused.
    struct PlayerState
    {
        QString owner;
        int hasTrackList = -1; // unknown until asked
        QString lastTrack; // identity of the last track seen, for the track count
        int trackCount = 0; // changes whenever the track changes
    };

    using Query = std::intptr_t (MprisWindowSystem::*)(
        WindowHandle, const QString &owner, std::uintptr_t wParam, const Deadline &);
    struct QueryRow
    {
        std::intptr_t lParam;
        bool anyWParam;
        std::uintptr_t wParam;
        Query query;
    };
    static const QueryRow Queries[];

    WindowHandle choosePlayer(const Deadline &deadline);
    WindowHandle handleFor(const QString &owner);
    void forgetAllBut(const std::vector<MprisBus::Player> &players);
    QString ownerOf(WindowHandle window);
    std::string composeText(WindowHandle window, const QString &owner, const Deadline &deadline);
    std::optional<QVariantMap> metadata(const QString &owner, const Deadline &deadline);
    int playlistIndex(WindowHandle window, const QString &owner, const QVariantMap &metadata,
        const Deadline &deadline);
    int countedIndex(WindowHandle window, const QVariantMap &metadata);

    std::intptr_t command(const QString &owner, std::uintptr_t wParam, const Deadline &deadline);
    std::intptr_t status(WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t positionMs(WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t lengthS(WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t volume(WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t setVolume(WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t playlistPosition(
        WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t streamFigure(
        WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);

    Options m_options;
    MprisBus m_bus;
    std::mutex m_mutex; // guards the two members below
    std::map<WindowHandle, PlayerState> m_players;
    WindowHandle m_nextHandle = 1;
};
