// The two start-up failures the application refuses to run with: each shows a modal message with
// the caption "Pelox" and then ends the process with exit status 0.
#pragma once

// No Winamp window was found.
[[noreturn]] void fatalWinampMissing();
// The serial port could not be opened (missing, already held, or not configurable).
[[noreturn]] void fatalPortUnavailable();
