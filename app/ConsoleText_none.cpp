// Outside Windows the command line's answers go to standard output and error as they are.
#include "ConsoleText.h"

void writeAnswersToTheStartingConsole() { }
