// UnitInProcess: a serial port backend whose far end is an EmulatedUnit in the same process, so
// that a test can drive LoopEngine directly on its own thread: no pseudo-terminal, no link thread,
// no waiting. The bytes the port writes go to the unit at once; its replies wait in a queue for
// the port's reads, and an empty queue reads as silence without the 110 ms wait. The port named
// PortName opens; the unit is the one given to attach.
#pragma once

#include "EmulatedUnit.h"

namespace unit_in_process {

constexpr const char *PortName = "in-process-unit";

// The unit the port talks to from now on (not owned); its reply queue starts empty.
void attach(EmulatedUnit &unit);

} // namespace unit_in_process
