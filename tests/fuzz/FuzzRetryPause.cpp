// The pause after a failed attempt, for the fuzzing harnesses: their line is the fuzzer's input,
// which no pause can change, so none is taken and a million inputs take minutes, not hours.
#include "DisplayUnit.h"

void DisplayUnit::pauseAfterFailedAttempt() { }
