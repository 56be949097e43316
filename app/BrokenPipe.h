// BrokenPipe: a write to a pipe whose reader has gone (stderr piped into a program that ended)
// must fail as a write, never end Pelox. CMake picks the implementation: POSIX ignores SIGPIPE,
// so such a write returns EPIPE; Windows has no such signal and needs nothing.
#pragma once

// Called once at start-up, before any thread is started.
void ignoreBrokenPipe();
