// Headless: pelox-emulator without a window. It serves the link, plays the script, and exits
// after --exit-after, on a 'quit' step, or on SIGTERM, SIGINT, SIGHUP or SIGQUIT, writing the
// dumps asked for and removing the link on the way out.
#pragma once

#include "Options.h"

int runHeadless(const EmulatorOptions &options);

// Installs handler for the signals that end the emulator in either mode: SIGTERM, SIGINT, SIGHUP
// (its terminal went away) and SIGQUIT.
void installEndingSignals(void (*handler)(int));
