// MprisWindowSystem: the Linux window system. It presents MPRIS media players on the session bus
// as program windows, one face each (Faces.h): Winamp's main window (class "Winamp v2.x", also
// found by the title "Winamp"), with its text made from the player's metadata and Winamp's
// WM_USER queries answered; and, where the settings name a player for them, the Media Player's
// ("WMPlayerApp", "Media Player 2") and the TV viewer's ("K!TV XP"). Each face's WM_COMMAND
// numbers map to MPRIS calls. Searches, texts and queries are answered from a mirror of the
// players (MprisMirror), so they cost no D-Bus call; each command is one call, within the time
// limit. Which player is chosen again at every search. Without a bus there is no window. Stream
// figures that a player does not publish come from the track's local file, read once per track
// off the caller's thread (TrackFileFigures). Safe to use from several threads.
#pragma once

#include "Faces.h"
#include "MprisBus.h"
#include "MprisMirror.h"
#include "TrackFileFigures.h"
#include "WindowSystem.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class MprisWindowSystem final : public WindowSystem
{
public:
    struct Options
    {
        // The value of a PELOX.INI key ("Linux/Player", "Linux/MediaPlayer", "Linux/Tv"): the
        // bus-name suffix of the player a face presents ("vlc" for org.mpris.MediaPlayer2.vlc or
        // org.mpris.MediaPlayer2.vlc.instance42). Asked at every search.
        std::function<QString(const char *key)> setting;
        // Time one message may take in all, and each read the mirror makes.
        std::chrono::milliseconds limit { MessageTimeLimitMs };
        // How long a player that let a call time out is left alone.
        std::chrono::milliseconds quietPeriod { 1000 };
        // How often the mirror reads each player in full.
        std::chrono::milliseconds refreshPeriod { 5000 };
    };

    explicit MprisWindowSystem(Options options);

    WindowHandle findWindow(const char *className, const char *title) override;
    std::string windowText(WindowHandle window) override;
    std::intptr_t sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
        std::intptr_t lParam) override;
    std::string absenceReason() override;

    // The bridge's parts, which the MPRIS players (MprisPlayers.h) share.
    MprisBus &bus() { return m_bus; }
    MprisMirror &mirror() { return m_mirror; }
    TrackFileFigures &fileFigures() { return m_fileFigures; }
    const Options &options() const { return m_options; }

private:
    struct Target
    {
        const Face *face = nullptr;
        WindowHandle player = 0; // the mirror's handle
        QString owner;
    };
    using Action
        = void (MprisWindowSystem::*)(WindowHandle window, const Target &, const Deadline &);
    struct ActionRow
    {
        FaceAction action;
        const char *method; // a Player method; nullptr: the handler below
        std::int64_t seekUs; // Seek's offset
        Action handler;
    };
    static const ActionRow Actions[];

    using Query = std::intptr_t (MprisWindowSystem::*)(
        const Target &, std::uintptr_t wParam, const Deadline &);
    struct QueryRow
    {
        std::intptr_t lParam;
        bool anyWParam;
        std::uintptr_t wParam;
        Query query;
    };
    static const QueryRow Queries[];

    QString wantedPlayer(const Face &face) const;
    WindowHandle choosePlayer(const Face &face);
    Target targetOf(WindowHandle window);
    void prefetchFileFigures(WindowHandle window);
    // Runs read on the mirrored player; 0 when it is gone, not read yet, or left alone.
    std::intptr_t fromMirror(const Target &target,
        const std::function<std::intptr_t(PlayerState &, PlayerState::Clock::time_point)> &read);

    void command(
        WindowHandle window, const Target &target, std::uintptr_t wParam, const Deadline &deadline);
    void setVolumeTo(const Target &target, double volume, const Deadline &deadline);
    double volumeOf(const Target &target, bool *known);
    void forgetKeptVolume(WindowHandle window);
    void stepVolume(
        WindowHandle window, const Target &target, double step, const Deadline &deadline);
    void stepVolumeUp(WindowHandle window, const Target &target, const Deadline &deadline);
    void stepVolumeDown(WindowHandle window, const Target &target, const Deadline &deadline);
    void toggleMute(WindowHandle window, const Target &target, const Deadline &deadline);
    void toggleFullscreen(WindowHandle window, const Target &target, const Deadline &deadline);
    std::intptr_t status(const Target &, std::uintptr_t, const Deadline &);
    std::intptr_t positionMs(const Target &, std::uintptr_t, const Deadline &);
    std::intptr_t lengthS(const Target &, std::uintptr_t, const Deadline &);
    std::intptr_t volume(const Target &, std::uintptr_t, const Deadline &);
    std::intptr_t setVolume(const Target &, std::uintptr_t, const Deadline &);
    std::intptr_t playlistPosition(const Target &, std::uintptr_t, const Deadline &);
    std::intptr_t streamFigure(const Target &, std::uintptr_t, const Deadline &);

    Options m_options;
    MprisBus m_bus;
    MprisMirror m_mirror;
    TrackFileFigures m_fileFigures; // for players that publish no stream figures
    std::mutex m_muteMutex; // guards the member below
    std::map<WindowHandle, double> m_keptVolume; // of the faces' windows that are muted
};
