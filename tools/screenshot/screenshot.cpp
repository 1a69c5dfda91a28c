// stonewick-screenshot OUT.png [TITLE] [WAIT_SECONDS]
// Saves the pixels of the game window (found by its title) as a PNG. Used by
// scripts/play on machines without a display, and handy for bug reports.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screenshot/x11_window.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: stonewick-screenshot OUT.png [TITLE] [WAIT_SECONDS]\n");
        return 2;
    }
    std::string title = argc > 2 ? argv[2] : "Stonewick";
    int waitMs = argc > 3 ? (int)(atof(argv[3]) * 1000) : 10000;
    X11WindowInfo w = X11_findWindow(title, waitMs);
    if (!w.id) {
        fprintf(stderr, "stonewick-screenshot: no window titled \"%s\"\n", title.c_str());
        return 1;
    }
    X11Capture cap;
    if (!X11_capture(w.id, &cap) || !X11_writePng(cap, argv[1])) {
        fprintf(stderr, "stonewick-screenshot: could not capture \"%s\" to %s\n", w.title.c_str(), argv[1]);
        return 1;
    }
    return 0;
}
