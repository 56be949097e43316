// The integration rig of the remote layer's tests: emulator, pseudo-terminal, fake windows, clock,
// and the capture of stderr for the tests of the loop's messages.
#include "LoopRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {
// A list of its own, not an implicitly shared one: the worker goes on appending to the original.
QStringList copyOf(const QStringList &list)
{
    QStringList copy;
    copy.reserve(list.size());
    for (const QString &text : list)
        copy.append(text);
    return copy;
}
} // namespace

void SignalLog::addTitle(const QString &text)
{
    // The worker appends here while the test's thread may be reading, so every access to the lists
    // and the counter takes the same mutex.
    std::lock_guard<std::mutex> hold(m_lock);
    m_titles << text;
}

void SignalLog::addStatus(const QString &text)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_statuses << text;
}

void SignalLog::addToggle()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_toggles;
}

QStringList SignalLog::titles() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The return value is built before the lock is released, so the whole copy is made while the
    // worker cannot append.
    return copyOf(m_titles);
}

QStringList SignalLog::statuses() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return copyOf(m_statuses);
}

QString SignalLog::lastStatus() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // last() must not be called on an empty list, so the check and the access share one lock. The
    // string handed out is unaffected by later appends.
    return m_statuses.isEmpty() ? QString() : m_statuses.last();
}

int SignalLog::toggles() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_toggles;
}

void SignalLog::addLineLost(const QString &port, const QString &reason)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_linesLost << port + QStringLiteral(": ") + reason;
}

void SignalLog::addLineRestored(const QString &port)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_linesRestored << port;
}

QStringList SignalLog::linesLost() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return copyOf(m_linesLost);
}

QStringList SignalLog::linesRestored() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return copyOf(m_linesRestored);
}

StderrCapture::StderrCapture(std::string path)
    : m_path(std::move(path))
{
    // Text still buffered belongs to the old target and has to leave before descriptor 2 is
    // redirected.
    std::fflush(stderr);
    // Keeps a second descriptor on the original stderr, which the destructor needs to put it back.
    m_saved = ::dup(2);
    if (std::FILE *file = std::fopen(m_path.c_str(), "w")) {
        ::dup2(::fileno(file), 2);
        // Closes only the descriptor fopen made; descriptor 2 is a duplicate and keeps the file
        // open for writing.
        std::fclose(file);
    }
}

StderrCapture::~StderrCapture()
{
    // Flushed while descriptor 2 still leads to the file, otherwise the last messages would come
    // out on the restored stderr.
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
}

std::string StderrCapture::text() const
{
    // Pushes out what stdio still holds, then reads the file from its beginning through a separate
    // stream. Each call therefore returns everything since the capture began, not just what is
    // new.
    std::fflush(stderr);
    std::ifstream in(m_path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

LoopRig::LoopRig(const std::string &linkPath)
{
    // A fixed time, so texts that depend on the clock do not vary from run to run until a test
    // sets another.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(10, 8, 30)));
    if (!link.start(linkPath))
        ADD_FAILURE_AT(__FILE__, __LINE__) << link.error();
    thread = std::make_unique<RemoteThread>(&windows);
    thread->setClock(&clock);
    // Connected without a receiver object, the lambdas run directly in the thread that emits. That
    // is why they only touch the log, which locks itself.
    QObject::connect(thread.get(), &RemoteThread::titleTextChanged,
        [this](const QString &text) { log.addTitle(text); });
    QObject::connect(thread.get(), &RemoteThread::statusTextChanged,
        [this](const QString &text) { log.addStatus(text); });
    QObject::connect(
        thread.get(), &RemoteThread::visibilityToggleRequested, [this]() { log.addToggle(); });
    QObject::connect(thread.get(), &RemoteThread::lineLost,
        [this](const QString &port, const QString &reason) { log.addLineLost(port, reason); });
    QObject::connect(thread.get(), &RemoteThread::lineRestored,
        [this](const QString &port) { log.addLineRestored(port); });
}

LoopRig::~LoopRig()
{
    thread.reset(); // stops and joins the loop before the port and the link go
    port.close();
    link.stop();
}

WindowHandle LoopRig::openWinamp(const WinampTrack &t)
{
    const WindowHandle w = windows.addWindow("Winamp v2.x", t.windowText);
    windows.setAnswer(w, WM_USER_MESSAGE, 0, 104, t.status);
    windows.setAnswer(w, WM_USER_MESSAGE, 0, 125, t.playlistIndex);
    // The 105 query is told apart by wParam: 0 answers the position in milliseconds (65300 by
    // default), 1 the length in seconds (192).
    windows.setAnswer(w, WM_USER_MESSAGE, 0, 105, t.positionMs);
    windows.setAnswer(w, WM_USER_MESSAGE, 1, 105, t.lengthSeconds);
    windows.setAnswer(w, WM_USER_MESSAGE, 0, 126, t.sampleRate);
    windows.setAnswer(w, WM_USER_MESSAGE, 1, 126, t.bitRate);
    windows.setAnswer(w, WM_USER_MESSAGE, 2, 126, t.channels);
    return w;
}

void LoopRig::attach()
{
    if (port.open(link.path().c_str(), 57600, true, 100) != 1)
        ADD_FAILURE_AT(__FILE__, __LINE__);
    thread->attachPort(port);
}

void LoopRig::start(int periodMs, int keySampleMs, int keyIdleMs)
{
    // The settings are handed over before the thread starts, so its first cycle already runs with
    // them.
    thread->setPeriod(periodMs);
    thread->setKeySampleMs(keySampleMs);
    thread->setKeyIdleMs(keyIdleMs);
    thread->start();
}

void LoopRig::stopAndWait()
{
    thread->stop();
    thread->wait();
}

bool LoopRig::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is tested before the deadline, so one that already holds succeeds without
    // sleeping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool LoopRig::waitForPolls(std::uint64_t count)
{
    const std::uint64_t target = unit.keyPollCount() + count;
    return waitUntil([&] { return unit.keyPollCount() >= target; });
}

bool LoopRig::waitForFrame(const std::string &description, std::size_t from)
{
    return waitUntil([&] { return findFrom(described(), description, from) != std::string::npos; });
}

std::size_t LoopRig::pressOnce(std::uint32_t key)
{
    // Taken before the key is held: an earlier report of the same key is then not mistaken for
    // this press, and the new one cannot be missed.
    const std::size_t from = unit.frames().size();
    unit.holdKey(key, 1);
    std::size_t at = std::string::npos;
    if (!waitUntil([&] { return (at = keyFrame(key, from)) != std::string::npos; }))
        return std::string::npos;
    // Any wait for silence (key reads after the key's own frames: 'Y', a label, a level) ends
    // with the rest of the cycle (a frame other than a key read), or, in a cycle that paints
    // nothing, with well over the quiet time of empty reads; then two whole cycles.
    const bool waited = waitUntil([&] {
        // A fresh copy of the log on each round. The index found in an earlier copy is used in it,
        // which relies on the log only growing.
        const auto all = unit.frames();
        auto lastCode = all[at].time;
        bool reads = false;
        for (std::size_t i = at + 1; i < all.size(); ++i) {
            // A frame other than a key read counts only once a further key read has been seen.
            // With T, i, i, T after the press, the first T is passed over and the second ends the
            // wait.
            if (all[i].opcode != 'i' && reads)
                return true;
            reads = reads || all[i].opcode == 'i';
            // Any reported code, not just the pressed one, starts the silence over.
            if (reportedKey(all[i]) != EmulatedUnit::NoKey)
                lastCode = all[i].time;
        }
        // Silence is measured between logged frames, not against the present time, so a loop that
        // has stopped polling does not pass for a silent remote.
        return all.back().time - lastCode >= std::chrono::milliseconds(300);
    });
    // Also npos when the key was read but the silence or the two further polls did not come before
    // the deadline.
    return waited && waitForPolls(2) ? at : std::string::npos;
}

std::size_t LoopRig::keyFrame(std::uint32_t key, std::size_t from) const
{
    const auto all = unit.frames();
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].opcode == 'i' && reportedKey(all[i]) == key)
            return i;
    return std::string::npos;
}

std::vector<std::string> LoopRig::described(std::size_t from) const
{
    std::vector<std::string> out;
    const auto all = unit.frames();
    for (std::size_t i = from; i < all.size(); ++i)
        out.push_back(describe(all[i]));
    return out;
}

std::string LoopRig::describe(const EmulatedUnit::FrameRecord &f)
{
    const auto &b = f.bytes;
    // A frame too short for an argument shows "?" in its place instead of being read past its end.
    const auto arg
        = [&](std::size_t i) { return i < b.size() ? std::to_string(b[i]) : std::string("?"); };
    switch (f.opcode) {
    case 'T': {
        // The text runs from byte 6 up to, but without, the frame's last byte: a 12-byte frame
        // gives 5 characters. With 6 bytes or fewer both ends meet and the text is empty.
        std::string text(
            b.begin() + std::min<std::size_t>(6, b.size()), b.end() - (b.size() > 6 ? 1 : 0));
        return "T" + arg(3) + "," + arg(4) + "," + arg(5) + "|" + text;
    }
    case 'F':
    case 'B':
        return std::string(1, f.opcode) + arg(3);
    case 'b':
    case 'y':
    case 'c':
        return std::string(1, f.opcode) + arg(3) + "," + arg(4) + "," + arg(5);
    case 'z':
        return "z" + arg(3) + "," + arg(4) + "," + arg(5) + "," + arg(6) + "," + arg(7);
    case 'P':
        return "P" + arg(3);
    case 'f':
        return "f" + arg(3);
    default:
        // Other frames are described by their opcode alone, so two that differ only in their
        // arguments compare equal.
        return std::string(1, f.opcode);
    }
}

std::uint32_t LoopRig::reportedKey(const EmulatedUnit::FrameRecord &f)
{
    // Three acknowledgement bytes, then the key code, most significant byte first.
    if (f.opcode != 'i' || f.reply.size() < 7)
        return EmulatedUnit::NoKey;
    // Each byte is widened to unsigned 32 bits before its shift, since 0x80 or more moved up by 24
    // would not fit a signed int. The bytes 02 73 0C 00 give 0x02730C00.
    return std::uint32_t(f.reply[3]) << 24 | std::uint32_t(f.reply[4]) << 16
        | std::uint32_t(f.reply[5]) << 8 | std::uint32_t(f.reply[6]);
}

std::size_t findFrom(
    const std::vector<std::string> &list, const std::string &what, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        if (list[i] == what)
            return i;
    return std::string::npos;
}

std::size_t countOf(const std::vector<std::string> &list, const std::string &what)
{
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), what));
}

std::vector<std::string> slice(
    const std::vector<std::string> &list, std::size_t from, std::size_t count)
{
    // Needed before the iterator arithmetic below, which must not go past the end.
    if (from >= list.size())
        return {};
    // The end is cut to the list's size: from 3 with count 10 in a list of 5 gives entries 3 and
    // 4.
    return { list.begin() + from, list.begin() + std::min(list.size(), from + count) };
}
