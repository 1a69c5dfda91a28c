// Glyph widths measured from a small font image made here, text widths and
// the colours of "&" codes as they reach the tessellator.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "mesh/font.h"
#include "mesh/tessellator.h"

namespace {

Tessellator tess;

// A 128x128 font image with glyphs whose first `filled` columns have ink.
struct FontImage {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(128 * 128 * 4, 0);
    void ink(int code, int column, int row, uint8_t blue = 255)
    {
        int x = (code % 16) * 8 + column, y = (code / 16) * 8 + row;
        uint8_t* p = &rgba[(y * 128 + x) * 4];
        p[0] = p[1] = 255;
        p[2] = blue;
        p[3] = 255;
    }
    void glyph(int code, int filled)
    {
        for (int c = 0; c < filled; c++) ink(code, c, c % 8);
    }
};

Font makeFont()
{
    FontImage img;
    for (int k = 35; k < 127; k++) {
        if (k != 'W' && k != 'M' && k != 'i') img.glyph(k, 5);  // printable glyphs 6 wide
    }
    img.glyph('W', 8);
    img.glyph('M', 7);  // columns 0..6 filled: 8, column 7 is not looked at
    img.glyph('i', 1);
    img.ink('!', 0, 0, 128);  // blue 128 is not ink...
    for (int c = 1; c < 8; c++) img.ink('!', c, 3, 0);
    img.ink('"', 0, 7, 129);  // ...129 is
    img.glyph(200, 3);
    Font f;
    memset(&f, 0, sizeof f);
    Font_measure(&f, img.rgba.data(), 128, 128);
    return f;
}

// The colour recorded for the first vertex of quad q.
std::array<int, 3> quadColour(int q)
{
    const float* c = &tess.colorBuffer[q * 4 * 3];
    return {(int)(c[0] * 255.0f + 0.5f), (int)(c[1] * 255.0f + 0.5f), (int)(c[2] * 255.0f + 0.5f)};
}

int record(const Font& f, const char* text, uint32_t colour, bool darken = false, bool anaglyph = false)
{
    Tessellator_begin(&tess);
    Font_record(&f, &tess, text, 10, 20, colour, darken, anaglyph);
    int quads = tess.vertices / 4;
    Tessellator_clear(&tess);
    return quads;
}

}  // namespace

TEST(Font, GlyphWidthsFromTheImage)
{
    Font f = makeFont();
    struct Case {
        int code;
        int width;
    } cases[] = {
        {'a', 6}, {'W', 8}, {'M', 8}, {'i', 2}, {' ', 4},  // the space is fixed
        {'!', 1},                                          // first column empty (blue 128 is not ink)
        {'"', 2}, {1, 1},                                  // an empty cell still advances one pixel
        {200, 0}, {255, 0},                                // the upper half is never measured
    };
    for (const Case& c : cases) EXPECT_EQ(f.charWidths[c.code], c.width) << "code " << c.code;
}

TEST(Font, SmallImageMeasuresWithoutReadingOutside)
{
    std::vector<uint8_t> tiny(8 * 8 * 4, 255);  // one cell's worth of ink
    Font f;
    memset(&f, 0, sizeof f);
    Font_measure(&f, tiny.data(), 8, 8);
    EXPECT_EQ(f.charWidths[0], 8);
    EXPECT_EQ(f.charWidths[1], 1);
    EXPECT_EQ(f.charWidths['A'], 1);
}

TEST(Font, WidthSkipsColourCodes)
{
    Font f = makeFont();
    EXPECT_EQ(Font_width(&f, "Score: &e12"), Font_width(&f, "Score: 12"));
    EXPECT_EQ(Font_width(&f, "Score: 12"), 6 * 6 + 4 + 6 * 2);
    EXPECT_EQ(Font_width(&f, "ab&"), 12);  // a closing "&" counts nothing
    EXPECT_EQ(Font_width(&f, "&c&ai"), 2);
    EXPECT_EQ(Font_width(&f, ""), 0);
    EXPECT_EQ(Font_width(&f, nullptr), 0);
}

TEST(Font, CodeColourTable)
{
    struct Case {
        char c;
        uint32_t rgb;
    } cases[] = {
        {'0', 0x000000}, {'7', 0xBFBFBF}, {'8', 0x404040}, {'c', 0xFF4040}, {'e', 0xFFFF40},
        {'f', 0xFFFFFF}, {'&', 0xFFFFFF}, {'g', 0xFFFFFF}, {'A', 0xFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(Font_codeColour((uint8_t)c.c, false), c.rgb) << c.c;
    EXPECT_EQ(Font_codeColour('f', true), 0xFFFFFFu);  // white stays white
    EXPECT_EQ(Font_codeColour('4', true), 0x393939u);  // (191, 0, 0) -> (57, 57, 57)
}

TEST(Font, ColourCodesSwitchTheRestOfTheText)
{
    Font f = makeFont();
    // "Score: &e12": seven label glyphs in the given colour, then the digits in yellow.
    ASSERT_EQ(record(f, "Score: &e12", 0x102030), 9);
    EXPECT_EQ(quadColour(0), (std::array<int, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(quadColour(6), (std::array<int, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(quadColour(7), (std::array<int, 3>{255, 255, 64}));
    EXPECT_EQ(quadColour(8), (std::array<int, 3>{255, 255, 64}));

    // "&&x": the second "&" is a code letter that is not in the table: white.
    ASSERT_EQ(record(f, "&&x", 0x000000), 1);
    EXPECT_EQ(quadColour(0), (std::array<int, 3>{255, 255, 255}));

    // Two codes in a row and one glyph: the second code wins.
    ASSERT_EQ(record(f, "&c&ax", 0x000000), 1);
    EXPECT_EQ(quadColour(0), (std::array<int, 3>{0x40, 0xFF, 0x40}));

    // The shadow pass quarters every colour: white becomes (63, 63, 63).
    ASSERT_EQ(record(f, "a&eb", 0xFFFFFF, true), 2);
    EXPECT_EQ(quadColour(0), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(quadColour(1), (std::array<int, 3>{63, 63, 16}));
}

TEST(Font, GlyphQuadsAndAdvance)
{
    Font f = makeFont();
    Tessellator_begin(&tess);
    Font_record(&f, &tess, "a&", 10, 20, 0xFFFFFF, false, false);
    ASSERT_EQ(tess.vertices, 8);  // a closing "&" is drawn as glyph 38
    const float* v = tess.vertexBuffer;
    const float* uv = tess.texCoordBuffer;
    // 'a' (97: column 1, row 6): (X, Y + 7.99), (X + 7.99, Y + 7.99), (X + 7.99, Y), (X, Y).
    const float a[4][4] = {
        {10.0f, 27.99f, 8.0f, 55.99f},
        {17.99f, 27.99f, 15.99f, 55.99f},
        {17.99f, 20.0f, 15.99f, 48.0f},
        {10.0f, 20.0f, 8.0f, 48.0f},
    };
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(v[i * 3], a[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i * 3 + 1], a[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i * 3 + 2], 0.0f) << i;
        EXPECT_FLOAT_EQ(uv[i * 2], a[i][2] / 128.0f) << i;
        EXPECT_FLOAT_EQ(uv[i * 2 + 1], a[i][3] / 128.0f) << i;
    }
    // '&' (38: column 6, row 2) one advance (6) later.
    EXPECT_FLOAT_EQ(v[4 * 3], 16.0f);
    EXPECT_FLOAT_EQ(uv[7 * 2], 48.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[7 * 2 + 1], 16.0f / 128.0f);

    // Codes 128..255 come from the lower half of the image and advance 0.
    Tessellator_begin(&tess);
    Font_record(&f, &tess, "\xC8\xC8", 10, 20, 0xFFFFFF, false, false);
    ASSERT_EQ(tess.vertices, 8);
    EXPECT_FLOAT_EQ(v[4 * 3], 10.0f);
    EXPECT_FLOAT_EQ(uv[3 * 2], 64.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[3 * 2 + 1], 96.0f / 128.0f);
    Tessellator_clear(&tess);
}
