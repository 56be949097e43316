// SerialPort: the application's only channel to the display unit. It opens one serial port by
// name at 57600 8N1 with no flow control and short per-byte time-outs, and offers byte-level
// operations only: read one byte while counting failed reads, write bytes (one per native call on
// Windows, as many as the kernel takes in one call on POSIX), purge, close. Frames and retries
// live in DisplayUnit. The platform part (Win32 or POSIX termios) sits behind the small
// serial_native interface of SerialNative.h, chosen by CMake.
//
// A lost line (the device unplugged, the terminal hung up) is a state of the open port, not a
// failed byte: once the backend has reported it, lineLost() answers true and the port moves no
// more bytes (reads fail and writes send nothing at once) until it is closed or reopened. What to
// do about it is the caller's choice; reopen() opens the same name with the same settings again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class SerialPort
{
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // 1 when the port was opened and its time-outs applied, -1 otherwise.
    int open(const char *portName, std::uint32_t baudRate, bool assertDtr,
        std::uint32_t readTimeoutConstant);
    // The byte read, or 0 when none came within the time-out (the failure count then rises).
    std::uint8_t readByte();
    std::int32_t failureCount() const;
    void clearFailures();
    // Aborts pending I/O, empties both buffers, and sets the failure count to 0.
    void purge();
    // Sends length bytes (0: the length of data as NUL-terminated text); returns the count sent.
    std::uint32_t write(const void *data, std::uint8_t length);
    int close();
    bool isOpen() const;

    // True while the port is open and its line is gone. Besides what reads and writes ran into,
    // it asks the backend to check the device (a few system calls: cheap enough once a cycle).
    bool lineLost();
    // Closes the port and opens the name of the last open() again with the same settings.
    int reopen();
    // Closes the port and opens portName with the last open()'s settings.
    int openAs(const char *portName);
    // The name given to the last open().
    std::string portName() const;
    // The device that name stands for ("COM1" is /dev/ttyS0 on Linux).
    std::string devicePath() const;

    // How long the display unit has left every exchange unanswered: the span of the present run of
    // unanswered exchanges (DisplayUnit notes each exchange), zero while it answers. A pause of
    // more than UnansweredRunGap between two unanswered exchanges starts a new run, so time in
    // which nothing was asked of the unit (the loop held up, Pelox itself stopped) never counts as
    // the unit's silence. Safe from any thread without the lock, so a watcher never waits for an
    // exchange in progress.
    std::chrono::steady_clock::duration unansweredFor() const;
    void noteAnswer();
    void noteUnanswered();
    static constexpr std::chrono::seconds UnansweredRunGap { 2 };
    // Why the last open() failed, or why the line was lost: the system's reason, with what the
    // user can do about it where that is known. Empty while neither happened.
    std::string errorText() const;
    // The system's code (errno, GetLastError) of the failure errorText describes; 0 for none or a
    // plain hang-up.
    int errorCode() const;

    // Held by one exchange with the display unit, from its purge to its last reply byte. Every
    // operation above also takes it, so a raw write from another thread never lands mid-exchange.
    std::recursive_mutex &exchangeLock() const { return m_lock; }

private:
    // Native handle from serial_native::open (a Win32 HANDLE, or the POSIX backend's record of its
    // descriptor and read wait); -1 while not open.
    std::intptr_t m_handle = -1;
    std::int32_t m_failures = 0;
    bool m_lost = false;
    std::string m_error;
    int m_errorCode = 0;
    // The last open()'s arguments, for reopen().
    std::string m_name;
    std::uint32_t m_baudRate = 0;
    bool m_assertDtr = false;
    std::uint32_t m_readTimeoutConstant = 0;
    mutable std::recursive_mutex m_lock;
    // The present run of unanswered exchanges: its first and its last (0: none since an answer).
    std::atomic<std::chrono::steady_clock::rep> m_unansweredSince { 0 };
    std::atomic<std::chrono::steady_clock::rep> m_lastUnanswered { 0 };

    void noteLost(int error);
};
