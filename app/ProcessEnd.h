// ProcessEnd: how main ends the process once Pelox's own work is over (the window gone, the
// worker ended or given up on). CMake picks the implementation. On Windows the process ends right
// here, without the libraries' unload code: under Wine that code was seen to wait for ever after
// every other thread had ended, so a closed Pelox stayed in the task list (and held its serial
// port) depending on nothing more than the length of its folder's path. Nothing is lost by
// skipping it: standard output and error are flushed first, Pelox writes no file at exit, and the
// system closes the port and frees the rest. Elsewhere it returns and main returns as usual.
#pragma once

// Flushes standard output and error; on Windows then ends the process with status.
void endProcess(int status);
