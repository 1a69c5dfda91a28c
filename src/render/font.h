// Drawing text with the bitmap font: loading its image into a texture and the
// draws of the text and its shadow (the glyph layout is in mesh/font.h).
#pragma once
#include <cstdint>

#include "mesh/font.h"

struct Tessellator;

// Loads the image, measures the glyphs and uploads the texture.
void Font_init(Font* font, const char* path);
// The font image built into the program (the one under resources/), for
// when no resources are found.
void Font_initBuiltIn(Font* font);
// Draws text with its top-left at (x, y) in colour 0xRRGGBB.
void Font_draw(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour);
// The shadow one unit right and down in a quarter of the colour, then the text.
void Font_drawShadow(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour);
