// F11: the window fills the monitor it is on, at that monitor's current mode,
// and a second F11 gives back the size and place it had. The choice is kept
// in options.txt, so the next start opens the same way.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "game/fullscreen.h"
#include "game/game.h"
#include "game/input.h"

static int windowedX, windowedY, windowedW = 854, windowedH = 480;

// The monitor holding most of the window (the primary one when none does).
static GLFWmonitor* monitorOfWindow()
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    glfwGetWindowPos(game.window, &wx, &wy);
    glfwGetWindowSize(game.window, &ww, &wh);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    GLFWmonitor* best = glfwGetPrimaryMonitor();
    long bestArea = 0;
    for (int i = 0; i < count; i++) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        if (!mode) continue;
        int mx = 0, my = 0;
        glfwGetMonitorPos(monitors[i], &mx, &my);
        long w = (long)std::min(wx + ww, mx + mode->width) - std::max(wx, mx);
        long h = (long)std::min(wy + wh, my + mode->height) - std::max(wy, my);
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = monitors[i];
        }
    }
    return best;
}

static void setFullscreen(bool on)
{
    if (!game.window || on == (glfwGetWindowMonitor(game.window) != nullptr)) return;
    if (on) {
        GLFWmonitor* monitor = monitorOfWindow();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) return;
        glfwGetWindowPos(game.window, &windowedX, &windowedY);
        glfwGetWindowSize(game.window, &windowedW, &windowedH);
        glfwSetWindowMonitor(game.window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(game.window, nullptr, windowedX, windowedY, windowedW, windowedH, GLFW_DONT_CARE);
    }
    // Mouse look measures from the centre of the window as it is now; the
    // screens are laid out for the new size by the next frame.
    if (Input_state()->mouseGrabbed) {
        int w = 0, h = 0;
        glfwGetWindowSize(game.window, &w, &h);
        glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
    }
}

void Game_toggleFullscreen()
{
    if (!game.window) return;
    bool on = glfwGetWindowMonitor(game.window) == nullptr;
    setFullscreen(on);
    game.options.fullscreen = on ? 1 : 0;
    if (!Options_save(&game.options)) Chat_addLine(&game.chat, "Could not save options.txt");
}

void Game_applyFullscreenOption()
{
    if (game.options.fullscreen) setFullscreen(true);
}
