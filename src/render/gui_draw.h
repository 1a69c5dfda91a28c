// The drawing under the screens and the HUD, in GUI space: 240 units high,
// origin at the top-left (ui/gui.h lays things out in it and draws the texts). Quads, fills and
// gradients, the block icons of the hotbar and the block grid, and the
// progress page's background and bar.
#pragma once
#include <cstdint>

// glOrtho over the GUI, identity modelview moved to depth -200.
void Gui_setupProjection(int width);
// What was drawn so far no longer hides what comes next.
void Gui_clearDepth();
// Colour and depth cleared (a page drawn from nothing).
void Gui_clear();
// The whole framebuffer of fbw x fbh pixels cleared to black, textures on:
// a page drawn with no world behind it.
void Gui_beginBlackPage(int fbw, int fbh);
// The colour the next textured quads are tinted with (0..1).
void Gui_setColour(float r, float g, float b, float a);
// Alpha blending on (source alpha over) or off.
void Gui_setBlend(bool on);
// One textured quad at depth -90 with the bound texture; u, v in 1/256 of the atlas.
void Gui_blit(int x, int y, int u, int v, int w, int h);
// The same quad, texture bound first.
void Gui_blitTexture(uint32_t texture, int x, int y, int u, int v, int w, int h);
// An untextured blended rectangle, colour 0xAARRGGBB, that writes no depth.
void Gui_fill(int x0, int y0, int x1, int y1, uint32_t argb);
// The same with the colour running from argbTop to argbBottom.
void Gui_fillGradient(int x0, int y0, int x1, int y1, uint32_t argbTop, uint32_t argbBottom);
// A blended untextured panel from colour top to bottom (r, g, b, a each 0..1),
// depth written as any quad.
void Gui_panel(int x0, int y0, int x1, int y1, const float top[4], const float bottom[4]);
// What is drawn between these is drawn `scale` times larger, from the origin.
void Gui_beginScaled(float scale);
void Gui_endScaled();
// Block id as the hotbar shows it in the slot whose icon is placed at x; pop
// is how far the slot's pop-up after a pick-up has yet to run (0..1; negative: none).
void Gui_hotbarBlock(uint32_t terrain, int id, int x, float pop);
// Block id as the block grid shows it in the cell centred on (cx, cy), larger when hovered.
void Gui_gridBlock(uint32_t terrain, int id, int cx, int cy, bool hovered);
// The progress page's background: the dirt tile repeating every 32 units
// over width x 240, darkened to a quarter.
void Gui_progressBackground(uint32_t dirt, int width);
// The progress bar 100 units long at (x0, 136): grey, green up to percent.
void Gui_progressBar(int x0, int percent);
