// Glyph measuring, text width and the glyph quads of the font; the texture
// and the draw calls are in font_gl.cpp.
#include "mesh/font.h"

#include <cstring>

#include "mesh/anaglyph.h"
#include "mesh/tessellator.h"

// Measures glyph advances from image pixels, then uses them both to total a text's width and to
// place its quads. An "&" and the character after it form a colour code that takes no room and
// recolours the glyphs that follow. Measuring has to come before width or recording, since both
// read charWidths. A letter's index in this string supplies the four bits of its colour.
static const char kCodeLetters[] = "0123456789abcdef";

// A column of the 8-row cell counts as filled once one pixel's third byte, blue, exceeds 128.
static bool columnFilled(const uint8_t* rgba, int width, int height, int x, int y0)
{
    if (x >= width) return false;
    for (int y = y0; y < y0 + 8 && y < height; y++) {
        if (rgba[((size_t)y * (size_t)width + (size_t)x) * 4 + 2] > 128) return true;
    }
    return false;
}

void Font_measure(Font* font, const uint8_t* rgba, int width, int height)
{
    for (int k = 0; k < 128; k++) {
        // A blank cell would measure 1, so the space gets a fixed advance.
        if (k == 32) {
            font->charWidths[k] = 4;
            continue;
        }
        int cx = (k % 16) * 8, cy = (k / 16) * 8;
        // Columns 0..4 filled give j = 5 and an advance of 6, which leaves one empty column after
        // the glyph.
        int j = 0;
        while (j < 7 && columnFilled(rgba, width, height, cx + j, cy)) j++;
        // j is the first empty column, or 7 when columns 0..6 are all filled.
        font->charWidths[k] = j == 7 ? 8 : j + 1;
    }
}

int32_t Font_width(const Font* font, const char* text)
{
    if (!text) return 0;
    int32_t w = 0;
    for (const uint8_t* p = (const uint8_t*)text; *p; p++) {
        if (*p == '&') {
            if (p[1] == 0) break;  // a closing "&" adds nothing
            p++;
            continue;
        }
        w += font->charWidths[*p];
    }
    return w;
}

uint32_t Font_codeColour(uint8_t c, bool anaglyph)
{
    // strchr would match the string's terminator for c = 0, so zero is kept out and stays white.
    const char* at = c ? strchr(kCodeLetters, c) : nullptr;
    int r = 255, g = 255, b = 255;
    if (at) {
        int i = (int)(at - kCodeLetters);
        // Bit 8 lifts all three channels and bits 4, 2, 1 add red, green, blue: 'c' is 12, giving
        // 255, 64, 64.
        int base = (i & 8) ? 64 : 0;
        r = base + ((i & 4) ? 191 : 0);
        g = base + ((i & 2) ? 191 : 0);
        b = base + ((i & 1) ? 191 : 0);
    }
    if (anaglyph) Anaglyph_convert(&r, &g, &b);
    return (uint32_t)(r << 16 | g << 8 | b);
}

static void setColour(Tessellator* t, uint32_t colour, bool darken)
{
    // Quarters each channel; the mask clears bits shifted in from the channel above, so 0xFF4040
    // becomes 0x3F1010.
    if (darken) colour = (colour >> 2) & 0x3F3F3F;
    Tessellator_color(t, (float)(colour >> 16 & 255) / 255.0f, (float)(colour >> 8 & 255) / 255.0f,
                      (float)(colour & 255) / 255.0f);
}

void Font_record(const Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour, bool darken,
                 bool anaglyph)
{
    setColour(t, colour, darken);
    int sum = 0;
    for (const uint8_t* p = (const uint8_t*)text; *p; p++) {
        if (*p == '&' && p[1] != 0) {
            // Codes are darkened too, so a shadow keeps the hue of its text.
            setColour(t, Font_codeColour(p[1], anaglyph), darken);
            p++;
            continue;
        }
        int k = *p;
        float uLeft = (float)((k % 16) * 8) / 128.0f;
        float vTop = (float)((k / 16) * 8) / 128.0f;
        // Stopping at 7.99 keeps the coordinates short of the next cell, which starts at 8.
        float uRight = ((float)((k % 16) * 8) + 7.99f) / 128.0f;
        float vBottom = ((float)((k / 16) * 8) + 7.99f) / 128.0f;
        float X = (float)(x + sum), Y = (float)y;
        Tessellator_vertexUV(t, X, Y + 7.99f, 0.0f, uLeft, vBottom);
        Tessellator_vertexUV(t, X + 7.99f, Y + 7.99f, 0.0f, uRight, vBottom);
        Tessellator_vertexUV(t, X + 7.99f, Y, 0.0f, uRight, vTop);
        Tessellator_vertexUV(t, X, Y, 0.0f, uLeft, vTop);
        sum += font->charWidths[k];
    }
}
