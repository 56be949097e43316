// A thread of Pelox's own that the system cannot make (its memory used up) ends the start-up with
// a message naming it and exit status 1, instead of a window that runs without its worker or a
// start-up waiting for ever on a thread that is not there: a QThread (whose start only warns) and
// the track-file reader's std::thread (whose start throws). Each runs in a child process whose
// address space is capped just above what it already uses, so no thread stack fits.
#include "ThreadStart.h"
#include "TrackFileFigures.h"

#include <QThread>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>

namespace {

// The process's address space in bytes (VmSize), 0 when unknown.
unsigned long long addressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        unsigned long long kilobytes = 0;
        if (key == "VmSize:" && status >> kilobytes)
            return kilobytes * 1024;
    }
    return 0;
}

// Caps the address space 1 MB above what is in use: less than any thread's stack.
void capAddressSpace()
{
    const rlimit cap { addressSpace() + (1u << 20), RLIM_INFINITY };
    setrlimit(RLIMIT_AS, &cap);
}

class IdleThread : public QThread
{
protected:
    void run() override { }
};

TEST(ThreadStart, AThreadThatCannotBeMadeEndsTheStartUpWithItsName)
{
    // A sanitizer's shadow memory takes terabytes of address space, which no cap can follow.
    if (addressSpace() > (64ULL << 30))
        GTEST_SKIP() << "the address space is a sanitizer's";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char *name;
        std::function<void()> start;
        const char *message;
    } rows[] = {
        { "QThread",
            [] {
                IdleThread thread;
                thread.setStackSize(16u << 20);
                capAddressSpace();
                startThreadOrEnd(thread, "the test thread");
                thread.wait();
            },
            "pelox: not enough memory to start the test thread\n" },
        { "the track-file reader",
            [] {
                capAddressSpace();
                TrackFileFigures figures;
            },
            "pelox: not enough memory to start the track-file reader thread\n" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(row.start(), ::testing::ExitedWithCode(1), row.message);
    }
}

} // namespace
