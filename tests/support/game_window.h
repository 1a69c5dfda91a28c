// The real game's window seen from a test: captures that retry while the
// window is busy, waiting for a picture that matches, and the display a
// window lives on.
#pragma once
#include <functional>
#include <string>

#include "screenshot/x11_window.h"

// A capture of the window, retried for up to five seconds.
bool GameWindow_capture(unsigned long window, X11Capture* cap);
// Captures until matches(cap) or the time is up; cap holds the last capture.
bool GameWindow_waitFor(unsigned long window, const std::function<bool(const X11Capture&)>& matches,
                        int timeoutMillis, X11Capture* cap);
// Sky or fog is on screen, but neither the start-up clear colour nor a blank
// white window: the level is made and drawn.
bool GameWindow_worldDrawn(const X11Capture& cap);
// The mean difference of two captures per colour channel (0..255).
double GameWindow_meanDifference(const X11Capture& a, const X11Capture& b);

// Counting pixels of a capture: a rectangle (clipped to the capture, x1 and
// y1 excluded) and the pixels in it that match; *meanX gets their mean column.
struct PixelRegion {
    int x0, y0, x1, y1;
};
int GameWindow_countPixels(const X11Capture& cap, PixelRegion region, bool (*matches)(const uint8_t* rgb),
                           double* meanX = nullptr);
bool GameWindow_isRed(const uint8_t* rgb);    // red cloth, TNT
bool GameWindow_isWhite(const uint8_t* rgb);  // white text
// The white of a name tag over the crosshair, as a remote player's shows a
// few blocks straight ahead standing on the same ground, its head under the
// crosshair (the crosshair and the head's eyes left out).
int GameWindow_nameTagPixels(const X11Capture& cap, double* meanX = nullptr);
// The white of the newest chat line at the bottom of the HUD (GUI y 212 to
// 220 of 240), left of the hotbar (182 GUI pixels wide in the middle).
int GameWindow_chatLinePixels(const X11Capture& cap);
// The mean brightness (0..765) of the right half of the bottom rows (GUI y
// 228 to 236), where the chat screen's dark input bar halves whatever is behind.
double GameWindow_chatBarBrightness(const X11Capture& cap);

// While it lives, DISPLAY names another display (windows, captures and xdotool
// then work there); the old value comes back after.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const std::string& display);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    std::string old_;
    bool had_;
};
