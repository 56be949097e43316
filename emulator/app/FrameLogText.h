// FrameLogText: one line of text per frame log entry, as the headless --log output and the
// window's frame log show it: number, time since a start point, opcode, the frame's bytes, the
// reply's bytes, two times in milliseconds: "line", from the frame's first byte to its last
// arriving at the unit, and "reply", from its last byte to the last byte of its reply handed to
// the application ("-" while there is none), and last what became of the acknowledgement. At N
// baud an exchange thus took one byte time (10 / N s, the first byte's own) + line + reply.
#pragma once

#include "EmulatedUnit.h"

#include <string>

std::string frameLogLine(
    const EmulatedUnit::FrameRecord &record, EmulatedUnit::Clock::time_point start);
const char *fateName(EmulatedUnit::AckFate fate);
