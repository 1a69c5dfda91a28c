// Finds a top-level X window by its title and reads its size and pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct X11Capture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3, top row first
};

struct X11WindowInfo {
    unsigned long id = 0;  // 0 when not found
    int width = 0;
    int height = 0;
    std::string title;
};

// Waits up to timeoutMillis for a mapped window whose title starts with
// titlePrefix (empty: the largest mapped top-level window) and, when pid is
// not 0, that belongs to that process (_NET_WM_PID). DISPLAY must be set.
X11WindowInfo X11_findWindow(const std::string& titlePrefix, int timeoutMillis, int pid = 0);
// Reads the window's pixels; false if it is gone.
bool X11_capture(unsigned long window, X11Capture* out);
// Asks the window to close, as a window manager's close button does.
bool X11_requestClose(unsigned long window);
// Writes a capture as PNG.
bool X11_writePng(const X11Capture& cap, const std::string& path);
