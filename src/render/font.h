// The bitmap font: a 16x16 grid of 8x8 glyphs in "resources/default.png",
// proportional widths measured from the image, "&" colour codes and shadows.
#pragma once
#include <cstdint>

struct Tessellator;

struct Font {
    int32_t charWidths[256];    // advance per character code; 128..255 stay 0
    uint32_t textureId;         // 0 when the image could not be loaded
};

// Loads the image, measures the glyphs and uploads the texture (font_gl.cpp).
void Font_init(Font* font, const char* path);
// Draws text with its top-left at (x, y) in colour 0xRRGGBB.
void Font_draw(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour);
// The shadow one unit right and down in a quarter of the colour, then the text.
void Font_drawShadow(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour);
int32_t Font_width(const Font* font, const char* text);

// Measures the glyph widths from decoded RGBA pixels (width x height); pixels
// outside the image count as empty.
void Font_measure(Font* font, const uint8_t* rgba, int width, int height);
// The colour of code letter c, 0xRRGGBB; white when c is not a code letter.
uint32_t Font_codeColour(uint8_t c, bool anaglyph);
// Records the glyph quads of one pass into t (begin and end are the caller's):
// the text pass, or with darken the shadow pass.
void Font_record(const Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour,
                 bool darken, bool anaglyph);
