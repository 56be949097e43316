// LoopRig: a RemoteThread wired to the display unit emulator over a pseudo-terminal and to a
// FakeWindowSystem, with a clock the test sets. The thread's texts and show/hide requests are
// recorded as it emits them; waits poll the emulator's frame log with deadlines. Frames are
// described as short strings ("T0,2,0| 1:05", "F255", "i") so sequences compare readably.
#pragma once

#include "EmulatedUnit.h"
#include "FakeWindowSystem.h"
#include "LocalClock.h"
#include "PtyLink.h"
#include "RemoteThread.h"
#include "SerialPort.h"

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ManualClock : public LocalClock
{
public:
    void set(const QDateTime &time)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_time = time;
    }
    QDateTime now() const override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_time;
    }

private:
    mutable std::mutex m_lock;
    QDateTime m_time;
};

// Records what the worker emits, in the worker's thread (direct connections), under a lock. The
// queued hand-over to the GUI thread is Qt's and the main window's; here only what the worker
// hands over, and in which order, is checked.
class SignalLog
{
public:
    void addTitle(const QString &text);
    void addStatus(const QString &text);
    void addToggle();
    void addLineLost(const QString &port, const QString &reason);
    void addLineRestored(const QString &port);

    QStringList titles() const;
    QStringList statuses() const;
    QString lastStatus() const; // empty before the first
    int toggles() const;
    // "port: reason" for each lost line, the port for each restored one, in order.
    QStringList linesLost() const;
    QStringList linesRestored() const;

private:
    mutable std::mutex m_lock;
    QStringList m_titles;
    QStringList m_statuses;
    int m_toggles = 0;
    QStringList m_linesLost;
    QStringList m_linesRestored;
};

// Sends this process's stderr to a file while it lives; text() reads what came so far.
class StderrCapture
{
public:
    explicit StderrCapture(std::string path);
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;
    std::string text() const;

private:
    std::string m_path;
    int m_saved = -1;
};

// Winamp's answers for one track: WM_USER queries by (wParam, lParam).
struct WinampTrack
{
    std::string windowText = "4. Artist - Title - Winamp";
    std::intptr_t status = 1;
    std::intptr_t playlistIndex = 3; // track number 4
    std::intptr_t positionMs = 65300;
    std::intptr_t lengthSeconds = 192;
    std::intptr_t sampleRate = 44;
    std::intptr_t bitRate = 128;
    std::intptr_t channels = 2;
};

class LoopRig
{
public:
    // linkPath: where the emulator's link is made (empty: none, the port opens the slave by name).
    explicit LoopRig(const std::string &linkPath = std::string());
    ~LoopRig();

    // Opens a Winamp window answering for track; returns its handle.
    WindowHandle openWinamp(const WinampTrack &track = WinampTrack());
    // Opens the port and attaches it (the unit sees its first 'C'); then start() runs the loop.
    void attach();
    // keySampleMs: the key samples between cycles (0: one key read per cycle); keyIdleMs: the time
    // without a key after which they slow down (0: never, the full rate of every test but the
    // idle ones).
    void start(int periodMs = 20, int keySampleMs = 0, int keyIdleMs = 0);
    // Requests the stop and waits for the loop to end.
    void stopAndWait();

    // Polls until done() holds or the deadline passes.
    bool waitUntil(const std::function<bool()> &done,
        std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits until the unit has answered at least count more key polls than now.
    bool waitForPolls(std::uint64_t count);
    // Waits until a frame described as description has been logged (after frame index from).
    bool waitForFrame(const std::string &description, std::size_t from = 0);
    // Holds key for one poll and waits until the loop has read it, finished any wait for silence
    // and run two further cycles. Returns the log index of the frame that reported the key, or
    // npos when the key was never read.
    std::size_t pressOnce(std::uint32_t key);
    // Index of the first 'i' frame at or after from that reported key; npos when none.
    std::size_t keyFrame(std::uint32_t key, std::size_t from = 0) const;

    std::vector<EmulatedUnit::FrameRecord> frames() const { return unit.frames(); }
    std::vector<std::string> described(std::size_t from = 0) const;
    static std::string describe(const EmulatedUnit::FrameRecord &frame);
    // The key code a logged 'i' frame reported, NoKey when it reported none or failed.
    static std::uint32_t reportedKey(const EmulatedUnit::FrameRecord &frame);

    EmulatedUnit unit;
    PtyLink link { unit };
    SerialPort port;
    FakeWindowSystem windows;
    ManualClock clock;
    SignalLog log;
    std::unique_ptr<RemoteThread> thread;
};

// Index of the first entry equal to what at or after from; npos when none.
std::size_t findFrom(
    const std::vector<std::string> &list, const std::string &what, std::size_t from = 0);
std::size_t countOf(const std::vector<std::string> &list, const std::string &what);
// Up to count entries from index from on; empty when from lies past the end.
std::vector<std::string> slice(
    const std::vector<std::string> &list, std::size_t from, std::size_t count);
