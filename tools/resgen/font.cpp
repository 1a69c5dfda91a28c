// The font image: a 16 x 16 grid of 8 x 8 glyphs, white on clear, taken from the
// public-domain X11 "misc-fixed" 5x8 bitmap font (read with FreeType). Each glyph's
// ink is moved to the cell's first column, since the game measures a glyph's
// advance from its first empty column.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "resgen.h"

const char* const kFontPath = "/usr/share/fonts/X11/misc/5x8.pcf.gz";

const char* const kFontNote =
    "default.png: the glyphs of the characters 33 to 126 come from the X11 \"misc-fixed\" 5x8\n"
    "bitmap font (5x8.pcf.gz in Debian's xfonts-base package; upstream font-misc-misc),\n"
    "read by stonewick-resgen with FreeType and moved to the left edge of their cells.\n"
    "\n"
    "Licence of that font, as its COPYING file states it:\n"
    "\n"
    "    Public domain font.  Share and enjoy.\n";

namespace {

// Rows of the cell the font's baseline falls on: capitals stand on row 6, the
// descenders use row 7.
constexpr int kBaselineRow = 6;

struct Glyph {
    bool ink[8][8] = {};
};

bool renderGlyph(FT_Face face, int code, Glyph* g)
{
    FT_UInt index = FT_Get_Char_Index(face, (FT_ULong)code);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    int top = kBaselineRow + 1 - face->glyph->bitmap_top;
    // Gather the ink, then shift it to column 0.
    bool raw[16][16] = {};
    int minX = 99;
    for (unsigned r = 0; r < bm.rows && r < 16; r++)
        for (unsigned c = 0; c < bm.width && c < 16; c++) {
            const unsigned char* row = bm.buffer + (long)r * bm.pitch;
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] > 127;
            if (!on) continue;
            int x = (int)c + face->glyph->bitmap_left;
            raw[r][x < 0 ? 0 : x] = true;
            if (x < minX) minX = x;
        }
    if (minX == 99) return true;  // no ink
    if (minX < 0) minX = 0;
    for (unsigned r = 0; r < bm.rows && r < 16; r++)
        for (int x = minX; x < 16; x++) {
            if (!raw[r][x]) continue;
            int y = top + (int)r, cx = x - minX;
            if (y >= 0 && y < 8 && cx < 8) g->ink[y][cx] = true;
        }
    return true;
}

}  // namespace

bool Font_drawAtlas(const std::string& fontPath, Image* out)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    Image img = Image_make(128, 128);
    bool ok = true;
    for (int code = 33; code <= 126; code++) {
        Glyph g;
        if (!renderGlyph(face, code, &g)) {
            fprintf(stderr, "stonewick-resgen: the font has no glyph %d\n", code);
            ok = false;
            continue;
        }
        int cx = (code % 16) * 8, cy = (code / 16) * 8;
        // The advance ends at the first empty column; a glyph with a gap inside it
        // (the quote marks) gets an invisible marker there so it measures whole.
        int last = -1;
        for (int x = 0; x < 8; x++)
            for (int y = 0; y < 8; y++)
                if (g.ink[y][x]) last = x;
        for (int x = 0; x < 8; x++) {
            bool any = false;
            for (int y = 0; y < 8; y++) {
                if (g.ink[y][x]) {
                    Image_set(img, cx + x, cy + y, Rgba{255, 255, 255, 255});
                    any = true;
                }
            }
            if (!any && x < last) Image_set(img, cx + x, cy, Rgba{255, 255, 255, 0});
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    *out = img;
    return ok;
}
