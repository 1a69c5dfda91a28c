// The bitmap font: a 16x16 grid of 8x8 glyphs in "resources/default.png",
// proportional widths measured from the image, "&" colour codes and shadows.
#pragma once
#include <cstdint>

struct Tessellator;

struct Font {
    int32_t charWidths[256];  // advance per character code; 128..255 stay 0
    uint32_t textureId;       // 0 when the image could not be loaded
};

int32_t Font_width(const Font* font, const char* text);

// Measures the glyph widths from decoded RGBA pixels (width x height); pixels
// outside the image count as empty.
void Font_measure(Font* font, const uint8_t* rgba, int width, int height);
// The colour of code letter c, 0xRRGGBB; white when c is not a code letter.
uint32_t Font_codeColour(uint8_t c, bool anaglyph);
// Records the glyph quads of one pass into t (begin and end are the caller's):
// the text pass, or with darken the shadow pass.
void Font_record(const Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour, bool darken,
                 bool anaglyph);
