// GUI space and the drawing primitives the screens and the HUD share. GUI
// space is 240 units high and fbw * 240 / fbh wide, origin at the top-left.
#pragma once
#include <cstdint>

struct Screen;

// The GUI width for a framebuffer; 0 while it has no height (minimised).
int Gui_width(int framebufferWidth, int framebufferHeight);
// The GUI point of window pixel (cx, cy) in a window of ww x wh, for GUI width w.
// A window without size maps everything to (0, 0).
void Gui_mapMouse(double cx, double cy, int ww, int wh, int w, int* x, int* y);

// glOrtho over the GUI, identity modelview moved to depth -200.
void Gui_setupProjection(int width);
// One textured quad at depth -90 with the bound texture; u, v in 1/256 of the atlas.
void Gui_blit(int x, int y, int u, int v, int w, int h);
// The same quad, texture bound first.
void Gui_blitTexture(uint32_t texture, int x, int y, int u, int v, int w, int h);
// An untextured blended rectangle, colour 0xAARRGGBB.
void Gui_fill(int x0, int y0, int x1, int y1, uint32_t argb);
void Gui_fillGradient(int x0, int y0, int x1, int y1, uint32_t argbTop, uint32_t argbBottom);
void Gui_drawString(const Screen* screen, const char* text, int x, int y, uint32_t rgb);
void Gui_drawCentredString(const Screen* screen, const char* text, int cx, int y, uint32_t rgb);
