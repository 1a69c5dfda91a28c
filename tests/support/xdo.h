// Synthetic keyboard and mouse input for the real game (xdotool through the
// XTEST extension), on the display DISPLAY names.
#pragma once
#include <string>

// Runs "xdotool args"; true when it succeeded.
bool Xdo(const std::string& args);
// Gives the window the keyboard focus and waits until it has it.
bool Xdo_focus(unsigned long window);
// Turns the view by moving the captured pointer in steps the game takes one
// per frame: dx to the right, dy down, in window pixels.
void Xdo_look(int dx, int dy);
inline void Xdo_look(int dy) { Xdo_look(0, dy); }
// Types text into the focused window, one key at a time.
bool Xdo_type(const std::string& text);
