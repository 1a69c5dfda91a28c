// The drawing under the screens and the HUD, in GUI space: 240 units high,
// origin at the top-left (ui/gui.h lays things out in it). Quads, fills and
// gradients, the block icons of the hotbar and the block grid, and the
// progress page's background and bar.
#pragma once
#include <cstdint>

// glOrtho over the GUI, identity modelview moved to depth -200.
void GuiDraw_setupProjection(int width);
// What was drawn so far no longer hides what comes next.
void GuiDraw_clearDepth();
// Colour and depth cleared (a page drawn from nothing).
void GuiDraw_clear();
// The colour the next textured quads are tinted with (0..1).
void GuiDraw_setColour(float r, float g, float b, float a);
// Alpha blending on (source alpha over) or off.
void GuiDraw_setBlend(bool on);
// One textured quad at depth -90 with texture bound; u, v in 1/256 of the atlas.
void GuiDraw_blit(uint32_t texture, int x, int y, int u, int v, int w, int h);
// An untextured blended rectangle, colour 0xAARRGGBB, that writes no depth.
void GuiDraw_fill(int x0, int y0, int x1, int y1, uint32_t argb);
// The same with the colour running from argbTop to argbBottom.
void GuiDraw_fillGradient(int x0, int y0, int x1, int y1, uint32_t argbTop, uint32_t argbBottom);
// A blended untextured panel from colour top to bottom (r, g, b, a each 0..1),
// depth written as any quad.
void GuiDraw_panel(int x0, int y0, int x1, int y1, const float top[4], const float bottom[4]);
// What is drawn between these is drawn `scale` times larger, from the origin.
void GuiDraw_beginScaled(float scale);
void GuiDraw_endScaled();
// Block id as the hotbar shows it in the slot whose icon is placed at x; pop
// is how far the slot's pop-up after a pick-up has yet to run (0..1; negative: none).
void GuiDraw_hotbarBlock(uint32_t terrain, int id, int x, float pop);
// Block id as the block grid shows it in the cell centred on (cx, cy), larger when hovered.
void GuiDraw_gridBlock(uint32_t terrain, int id, int cx, int cy, bool hovered);
// The progress page's background: the dirt tile repeating every 32 units
// over width x 240, darkened to a quarter.
void GuiDraw_progressBackground(uint32_t dirt, int width);
// The progress bar 100 units long at (x0, 136): grey, green up to percent.
void GuiDraw_progressBar(int x0, int percent);
