// Headless: pelox-emulator without a window. It serves the link, plays the script, and exits
// after --exit-after, on a 'quit' step, or on SIGTERM, SIGINT, SIGHUP or SIGQUIT, writing the
// dumps asked for and removing the link on the way out.
#pragma once

#include "Options.h"

int runHeadless(const EmulatorOptions &options);
