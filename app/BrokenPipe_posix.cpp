// SIGPIPE ignored: a write to a pipe without a reader fails with EPIPE, which the writers of
// standard error and of the serial line already treat as a failed write.
#include "BrokenPipe.h"

#include <csignal>

void ignoreBrokenPipe()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}
