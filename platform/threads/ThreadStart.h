// ThreadStart: Pelox's own threads (the worker, the settings readers, the player bridge's
// receiver) are started at start-up, and the system can refuse one when memory (or its count of
// threads) has run out: QThread::start then only prints a warning and leaves the thread not
// running, std::thread throws. Pelox cannot do its work without any of them, so instead of running
// on without one (or waiting for ever on it), the start-up says which thread it could not start
// and the process ends with status 1.
#pragma once

#include <functional>
#include <thread>

class QThread;

// Prints "pelox: not enough memory to start THREAD" (THREAD: "the worker thread") on
// standard error and ends the process with status 1, at once: the threads already running may
// be in the middle of anything, so no exit handler runs.
[[noreturn]] void endWithThreadNotStarted(const char *thread);

// Starts thread; when the system could not make it, ends as above.
void startThreadOrEnd(QThread &thread, const char *name);
// Runs body on a new std::thread, whose constructor throws when the system cannot make it: caught
// here, and the process ends as above.
std::thread startThreadOrEnd(std::function<void()> body, const char *name);
