// A QThread that did not start is neither running nor finished once start() has returned (one
// that started and already ended is finished); a std::thread that cannot be made throws
// std::system_error (no thread) or std::bad_alloc (no memory for its state), caught where it is
// made.
#include "ThreadStart.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

void endWithThreadNotStarted(const char *thread)
{
    std::fprintf(stderr, "pelox: not enough memory to start %s\n", thread);
    std::fflush(nullptr);
    std::_Exit(1);
}

void startThreadOrEnd(QThread &thread, const char *name)
{
    thread.start();
    if (!thread.isRunning() && !thread.isFinished())
        endWithThreadNotStarted(name);
}

std::thread startThreadOrEnd(std::function<void()> body, const char *name)
{
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    endWithThreadNotStarted(name);
}
