#include "support/game_window.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/clock.h"

bool GameWindow_capture(unsigned long window, X11Capture* cap)
{
    for (int i = 0; i < 50; i++) {
        if (X11_capture(window, cap) && cap->width > 0) return true;
        usleep(100000);
    }
    return false;
}

bool GameWindow_waitFor(unsigned long window, const std::function<bool(const X11Capture&)>& matches,
                        int timeoutMillis, X11Capture* cap)
{
    int64_t until = Clock_millis() + timeoutMillis;
    for (;;) {
        if (X11_capture(window, cap) && cap->width > 0 && matches(*cap)) return true;
        if (Clock_millis() > until) return false;
        usleep(100000);
    }
}

bool GameWindow_worldDrawn(const X11Capture& cap)
{
    for (size_t i = 0; i + 2 < cap.rgb.size(); i += 9) {
        const uint8_t* px = &cap.rgb[i];
        bool clearColour = std::abs(px[0] - 128) <= 1 && std::abs(px[1] - 204) <= 1;
        if (!clearColour && px[2] == 255 && px[1] >= 200 && px[1] <= 235 && px[0] >= 140 && px[0] <= 235) return true;
    }
    return false;
}

double GameWindow_meanDifference(const X11Capture& a, const X11Capture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i++) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return a.rgb.empty() ? 0.0 : sum / (double)a.rgb.size();
}

ScopedDisplay::ScopedDisplay(const std::string& display)
{
    const char* old = getenv("DISPLAY");
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv("DISPLAY", display.c_str(), 1);
}

ScopedDisplay::~ScopedDisplay()
{
    if (had_) setenv("DISPLAY", old_.c_str(), 1);
    else unsetenv("DISPLAY");
}
