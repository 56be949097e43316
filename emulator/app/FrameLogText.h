// FrameLogText: one line of text per frame log entry, as the headless --log output and the
// window's frame log show it: number, time since a start point, opcode, the frame's bytes, the
// reply's bytes and what became of the acknowledgement.
#pragma once

#include "EmulatedUnit.h"

#include <string>

std::string frameLogLine(
    const EmulatedUnit::FrameRecord &record, EmulatedUnit::Clock::time_point start);
const char *fateName(EmulatedUnit::AckFate fate);
