// Where the command line's own answers (the usage, the version, a refused argument) are written.
// pelox.exe is a windowed program on Windows, which gets no console: started from a Command
// Prompt without a redirection, what it prints would go nowhere, so there it writes into that
// Command Prompt's console (ConsoleText_win32.cpp). Elsewhere standard output and error are
// already the terminal's (ConsoleText_none.cpp). CMake chooses the file.
#pragma once

// Points standard output and error that lead nowhere at the console of the program that started
// pelox, if it has one. Called only for an answer that ends the process before the window.
void writeAnswersToTheStartingConsole();
