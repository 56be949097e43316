// KeySettings: the [Keys] section of PELOX.INI, read at start-up and again whenever the file in
// use changes, its aliases handed each time to whoever applies them (the worker). Each entry left
// out is reported on the error stream, one line each, naming the file, the line and the reason
// (the first few, then a count); a bad entry never stops the start. A change elsewhere in the file
// leaves the aliases and the messages alone. The file is watched and read on a thread of its own,
// so a large or slow file never holds up the window; the aliases and the messages are handed over
// on the thread that made the KeySettings.
#pragma once

#include "KeySection.h"

#include <QObject>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class KeySettingsThread;
class RemoteThread;

class KeySettings : public QObject
{
public:
    using Apply = std::function<void(const std::vector<KeyAlias> &)>;
    // Given the messages of each reading (none once the section is clean again).
    using Notify = std::function<void(const QStringList &)>;

    // Reads the section of the PELOX.INI in use (nothing without one) and calls apply before
    // returning; then watches the file's name (whatever it names: a file, a link, a FIFO for a
    // while) and the folders PELOX.INI is looked for in, and reads the section again once a
    // change has settled.
    KeySettings(std::FILE *errors, Apply apply, QObject *parent = nullptr, Notify notify = {});
    ~KeySettings() override;

    // Milliseconds from a change seen by the watch to the next reading: past the time a changed
    // file must stay unchanged before it is used.
    static constexpr int CheckDelayMs = PeloxIniSettleMs + 100;
    // Milliseconds between readings in any case, for the changes no watch reports (a file
    // appearing in a place that had no folder, a link's target replaced in another folder).
    static constexpr int PollMs = 2000;

private:
    // On the reader's thread: queues a reading for this object's thread.
    void handOver(const KeySectionReading &reading);
    // On this object's thread: delivers the readings queued, in order.
    void takeReadings();
    void deliver(const KeySectionReading &reading);

    std::FILE *m_errors;
    Apply m_apply;
    Notify m_notify;
    std::mutex m_mutex; // guards m_readings
    std::vector<KeySectionReading> m_readings;
    std::unique_ptr<KeySettingsThread> m_thread;
};

// The PELOX.INI in use: its aliases go to worker now, before its loop starts, and again whenever
// the file changes; messages on standard error, and to notify when given. The watch lives as long
// as parent.
void watchKeySettings(RemoteThread &worker, QObject *parent, KeySettings::Notify notify = {});
