// GUI space and the texts the screens and the HUD share. GUI space is 240
// units high and fbw * 240 / fbh wide, origin at the top-left; its quads and
// fills are drawn by render/gui_draw.h.
#pragma once
#include <cstdint>

struct Screen;

// The GUI width for a framebuffer; 0 while it has no height (minimised).
int Gui_width(int framebufferWidth, int framebufferHeight);
// The GUI point of window pixel (cx, cy) in a window of ww x wh, for GUI width w.
// A window without size maps everything to (0, 0).
void Gui_mapMouse(double cx, double cy, int ww, int wh, int w, int* x, int* y);

void Gui_drawString(const Screen* screen, const char* text, int x, int y, uint32_t rgb);
void Gui_drawCentredString(const Screen* screen, const char* text, int cx, int y, uint32_t rgb);
