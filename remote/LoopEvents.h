// LoopEvents: what the loop's engine tells the world outside it, as plain calls with value
// arguments: the window's two texts when they are due, the player's volume and name, the
// show/hide key, and a lost and restored line. RemoteThread turns them into its signals; a test
// may record them directly. Every call comes from the thread that runs the engine.
#pragma once

#include <string>

class LoopEvents
{
public:
    virtual ~LoopEvents() = default;
    // The title and the status line of the main window (UTF-8), each when it is due (WindowTexts:
    // a new one at once, a status line new only in its position at most once a second), the title
    // first when both are.
    virtual void titleText(const std::string &title) = 0;
    virtual void statusText(const std::string &status) = 0;
    // The cycle's window texts were made, whether or not either was due: once per cycle, after
    // titleText and statusText.
    virtual void textsMade() { }
    // The music player's volume (0-255, 0 while muted), whenever it differs from the last one
    // told: the window's slider follows it.
    virtual void playerVolume(int volume) { (void)volume; }
    // The followed music player's name (empty where there is no choice of players, or while none
    // is found), whenever it differs from the last one told: the tray names it.
    virtual void playerName(const std::string &name) { (void)name; }
    // The show/hide key was pressed.
    virtual void toggleVisibility() = 0;
    // The port's line is gone (port name, the system's reason); the engine retries the port.
    virtual void portLost(const std::string &port, const std::string &reason) = 0;
    // The port is open again after a lost line.
    virtual void portRestored(const std::string &port) = 0;
};
