// PtyLink: serves an EmulatedUnit on a POSIX pseudo-terminal so that SerialPort::open can reach it
// by name. start() creates the pair (posix_openpt, grantpt, unlockpt), puts the slave side in raw
// mode, optionally makes a symlink to the slave at the caller's path, and runs a thread that
// polls the master: bytes in go to EmulatedUnit::consume, its reply chunks go out no earlier than
// their delay. Input is read only as fast as it is answered: while replies wait for the
// application to take them, the link leaves further input on the line (waitingBytes()). setLine()
// gives the link the timing of a real line (LinePacer): bytes reach the unit, and its replies reach
// the application, no faster than the baud rate allows, and replies wait for a USB adapter's
// latency timer; by default bytes pass at once. The application may open and close the slave again
// and again and may take it exclusively (TIOCEXCL, flock): the link holds a slave descriptor of its
// own only to keep the master from reporting hang-ups, takes no lock on it, and clears the
// exclusive flag each time the application closes the slave (Linux keeps that flag on a
// pseudo-terminal until the master closes). stop() and the destructor end the thread and remove the
// symlink if it still points at this link's slave.
//
// CMake target: pelox_emulator_link (POSIX, links pelox_emulator_core). Thread-safe.
#pragma once

#include "EmulatedUnit.h"
#include "LinePacer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyLink
{
public:
    using Clock = std::chrono::steady_clock;

    // The unit must outlive the link.
    explicit PtyLink(EmulatedUnit &unit);
    ~PtyLink();
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    // Creates the pair and starts serving. linkPath empty: no symlink, path() is the slave's
    // name. A symlink at linkPath is replaced only when an emulator left it behind (it points at
    // a pseudo-terminal that no longer exists); one to a pseudo-terminal still open (another
    // emulator's) or anything else there is left alone and start() fails. On failure returns
    // false and error() says why.
    bool start(const std::string &linkPath = std::string());
    // Ends the thread, closes the master, removes the symlink. Safe to call twice.
    void stop();
    bool isRunning() const;

    // The name to give SerialPort::open: the symlink if one was made, else the slave's name.
    std::string path() const;
    std::string slaveName() const;
    std::string error() const;

    // Line timing, also while running: baud 0 = no pacing, latency 0 = none (LinePacer).
    void setLine(std::uint32_t baud, int replyLatencyMs);
    std::uint32_t baud() const { return m_baud.load(); }
    int replyLatencyMs() const { return m_replyLatencyMs.load(); }

    std::uint64_t bytesReceived() const { return m_received.load(); }
    std::uint64_t bytesSent() const { return m_sent.load(); }
    // Time of the last byte received; the epoch of Clock when none came yet.
    Clock::time_point lastReceived() const;
    // Bytes in the link: received and not yet at the unit, and replies not yet handed to the
    // application. The link reads no more from the application while this is MaxWaitingBytes or
    // more, so a host that writes faster than it reads the answers fills the line, not memory.
    static constexpr std::size_t MaxWaitingBytes = 1024;
    std::size_t waitingBytes() const { return m_waiting.load(); }
    // Opens of the slave by others (the application) and how many of them are still open.
    std::uint64_t openCount() const { return m_opens.load(); }
    int clientCount() const { return static_cast<int>(m_opens.load() - m_closes.load()); }

private:
    struct Pending
    {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
        std::uint64_t frame;
    };
    void run();
    void feed(const std::vector<LinePacer::Arrival> &bytes, std::deque<Pending> &queue);
    static void enqueue(std::deque<Pending> &queue, std::vector<EmulatedUnit::ReplyChunk> &&chunks,
        Clock::time_point from);
    static std::size_t waitingIn(const std::deque<Pending> &queue, const LinePacer &pacer);
    void writeReady(LinePacer &pacer, bool &refused, Clock::time_point &refusedSince);
    void watchOpens();

    EmulatedUnit &m_unit;
    int m_master = -1;
    int m_slave = -1; // the link's own hold on the slave, see the file comment
    int m_inotify = -1; // opens and closes of the slave
    int m_wakeRead = -1; // self-pipe that wakes the thread for stop()
    int m_wakeWrite = -1;
    std::thread m_thread;
    std::atomic<bool> m_running { false };
    std::atomic<std::uint64_t> m_received { 0 };
    std::atomic<std::uint64_t> m_sent { 0 };
    std::atomic<Clock::rep> m_lastReceived { 0 };
    std::atomic<std::size_t> m_waiting { 0 };
    std::atomic<std::uint64_t> m_opens { 0 };
    std::atomic<std::uint64_t> m_closes { 0 };
    std::atomic<std::uint32_t> m_baud { 0 };
    std::atomic<int> m_replyLatencyMs { 0 };
    mutable std::mutex m_lock; // guards the strings below
    std::string m_linkPath;
    std::string m_slaveName;
    std::string m_error;
};
