// Windows: a write to a pipe without a reader fails with an error and raises no signal.
#include "BrokenPipe.h"

void ignoreBrokenPipe() { }
