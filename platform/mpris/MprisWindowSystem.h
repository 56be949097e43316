// MprisWindowSystem: the Linux window system. It presents one MPRIS media player on the session
// bus as Winamp's main window (class "Winamp v2.x", also found by the title "Winamp"), builds
// that window's text from the player's metadata and answers Winamp's WM_COMMAND commands and
// WM_USER queries from MPRIS. Searches, texts and queries are answered from a mirror of the
// players (MprisMirror), so they cost no D-Bus call; each command is one call, within the time
// limit. Which player is chosen again at every search: the one the settings name, else the one
// that is playing, else the first by bus name. Without a bus there is no window. Safe to use
// from several threads.
#pragma once

#include "MprisBus.h"
#include "MprisMirror.h"
#include "WindowSystem.h"

#include <QString>

#include <chrono>
#include <functional>
#include <string>

class MprisWindowSystem final : public WindowSystem
{
public:
    struct Options
    {
        // The bus-name suffix of the player to present ("vlc" for org.mpris.MediaPlayer2.vlc or
        // org.mpris.MediaPlayer2.vlc.instance42); empty lets the bridge choose. Asked at every
        // search.
        std::function<QString()> configuredPlayer;
        // Time one message may take in all, and each read the mirror makes.
        std::chrono::milliseconds limit { MessageTimeLimitMs };
        // How long a player that let a call time out is left alone.
        std::chrono::milliseconds quietPeriod { 1000 };
        // How often the mirror reads each player in full.
        std::chrono::milliseconds refreshPeriod { 5000 };
    };

    static const char *const WindowClass; // "Winamp v2.x"

    explicit MprisWindowSystem(Options options);

    WindowHandle findWindow(const char *className, const char *title) override;
    std::string windowText(WindowHandle window) override;
    std::intptr_t sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
        std::intptr_t lParam) override;
    std::string absenceReason() override;

private:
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

    QString wantedPlayer() const;
    WindowHandle choosePlayer();
    // Runs read on the mirrored player; 0 when it is gone, not read yet, or left alone.
    std::intptr_t fromMirror(WindowHandle window,
        const std::function<std::intptr_t(PlayerState &, PlayerState::Clock::time_point)> &read);

    std::intptr_t command(const QString &owner, std::uintptr_t wParam, const Deadline &deadline);
    std::intptr_t status(WindowHandle, const QString &, std::uintptr_t, const Deadline &);
    std::intptr_t positionMs(WindowHandle, const QString &, std::uintptr_t, const Deadline &);
    std::intptr_t lengthS(WindowHandle, const QString &, std::uintptr_t, const Deadline &);
    std::intptr_t volume(WindowHandle, const QString &, std::uintptr_t, const Deadline &);
    std::intptr_t setVolume(WindowHandle, const QString &owner, std::uintptr_t, const Deadline &);
    std::intptr_t playlistPosition(WindowHandle, const QString &, std::uintptr_t, const Deadline &);
    std::intptr_t streamFigure(WindowHandle, const QString &, std::uintptr_t, const Deadline &);

    Options m_options;
    MprisBus m_bus;
    MprisMirror m_mirror;
};
