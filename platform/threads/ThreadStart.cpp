// A QThread that did not start is neither running nor finished once start() has returned (one
// that started and already ended is finished).
#include "ThreadStart.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>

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
