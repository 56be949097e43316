// MprisMirror: a copy of every MPRIS player on the session bus, kept current by the players'
// own signals so that reading it costs no D-Bus call. A receiver thread of its own lists the
// players once (ListNames), follows their arrival and departure (NameOwnerChanged), applies
// PropertiesChanged, Seeked and the TrackList signals, and reads each player in full once every
// refresh period (5 s), which bounds how stale the copy of a player that sends no signal for a
// property can be, and corrects a position that drifts. A player that only says its properties
// changed is marked stale and read again, at most one read of it at a time and at most one every
// read interval (100 ms), however many such signals it sends. The receiver never waits on the bus:
// every read is started and its answer taken when it comes. When the bus goes away the copy
// empties; once the bus is back (MprisBus connects again) the receiver subscribes and lists the
// players again. The copy is read from any thread under one lock, never held across a D-Bus
// call. Without an application object or a session bus it stays empty.
#pragma once

#include "MprisBus.h"
#include "PlayerState.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class MirrorReceiver;

class MprisMirror
{
public:
    struct Options
    {
        // How long one read made by the receiver may take.
        std::chrono::milliseconds readLimit { 100 };
        // How often each player is read in full.
        std::chrono::milliseconds refreshPeriod { 5000 };
        // How long the first use waits for the first list of players and their first reads.
        std::chrono::milliseconds startLimit { 2000 };
        // The shortest time between two reads of one player.
        std::chrono::milliseconds readInterval { 100 };
    };

    struct Summary
    {
        PlayerHandle handle;
        QString busName;
        bool playing;
        bool answered; // a full read of it has succeeded
        std::uint64_t activity; // when it last started playing or got a command; 0: never
    };

    MprisMirror(MprisBus &bus, Options options);
    ~MprisMirror();
    MprisMirror(const MprisMirror &) = delete;
    MprisMirror &operator=(const MprisMirror &) = delete;

    // Starts the receiver on first use and waits for its first picture of the bus; false when
    // there is no session bus (or no application object), or the bus has not yet answered the
    // first listing.
    bool ready();
    // The players on the bus, sorted by bus name.
    std::vector<Summary> players();
    // Runs read on the player's state under the lock; false (read not run) for a handle that is
    // not, or no longer, a player, or one whose first read has not succeeded.
    bool withPlayer(PlayerHandle handle,
        const std::function<void(PlayerState &, PlayerState::Clock::time_point)> &read);
    QString ownerOf(PlayerHandle handle);
    // The player was just sent a command: it is now the most recently active.
    void markActive(PlayerHandle handle);
    // Returns once the receiver has applied every signal that reached this process before the
    // call, or when the deadline passes: after a command, what the player announced in reply is
    // in the copy.
    void settle(const Deadline &deadline);

private:
    friend class MirrorReceiver;
    enum class Stage { NotStarted, Starting, Ready, NoBus };

    // Receiver side, on its thread.
    void setStage(Stage stage);
    void nameOwnerChanged(const QString &name, const QString &newOwner);
    void forEachOf(const QString &owner,
        const std::function<void(PlayerState &, PlayerState::Clock::time_point)> &change);
    std::vector<QString> owners();
    bool hasOwner(const QString &owner);
    void addPlayer(const QString &busName, const QString &owner);
    void clear();

    MprisBus &m_bus;
    Options m_options;
    QThread *m_thread = nullptr;
    MirrorReceiver *m_receiver = nullptr;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_stageChanged;
    Stage m_stage = Stage::NotStarted;
    int m_lastGeneration = 0; // of the bus when ready() last looked; 0: lost or none
    std::map<QString, PlayerState> m_players; // by bus name
    PlayerHandle m_nextHandle = 1;
    std::uint64_t m_activityCount = 0; // the last activity stamp given
};
