/*
 * Sends focus, mouse and key input by running xdotool through the shell, taking a zero exit status
 * as success.
 */
#include "support/xdo.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

bool Xdo(const std::string& args)
{
    std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

bool Xdo_focus(unsigned long window)
{
    return Xdo("windowfocus --sync " + std::to_string(window));
}

void Xdo_look(int dx, int dy)
{
    const int step = 50;
    // For dx 120, dy -30 the moves are (50, -30), (50, 0) and (20, 0), each followed by 60 ms.
    while (dx != 0 || dy != 0) {
        int sx = std::clamp(dx, -step, step);
        int sy = std::clamp(dy, -step, step);
        Xdo("mousemove_relative -- " + std::to_string(sx) + " " + std::to_string(sy));
        dx -= sx;
        dy -= sy;
        usleep(60000);
    }
    usleep(400000);
}

bool Xdo_type(const std::string& text)
{
    // A pause between keys, so that a busy game still sees every press.
    return Xdo("type --delay 60 -- '" + text + "'");
}
