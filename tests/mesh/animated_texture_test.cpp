// The lava and water tiles: initial pixels, the colour formulas and how the
// fields spread (wrapping at the tile edges).
#include <gtest/gtest.h>

#include <array>

#include "base/math_tables.h"
#include "mesh/anaglyph.h"
#include "mesh/animated_texture.h"

namespace {

using Rgba = std::array<int, 4>;

Rgba lava(float v, bool anaglyph = false)
{
    uint8_t p[4];
    LavaTexture_pixel(v, anaglyph, p);
    return {p[0], p[1], p[2], p[3]};
}

Rgba water(float v, bool anaglyph = false)
{
    uint8_t p[4];
    WaterTexture_pixel(v, anaglyph, p);
    return {p[0], p[1], p[2], p[3]};
}

AnimatedTexture tex;

// A field with one hot cell and no heat, so a step is free of random draws' effects:
// heat only grows from a positive delta, and a reset delta acts on the next step.
void quietField(int x, int y, float value)
{
    for (int i = 0; i < 256; i++) {
        tex.current[i] = 0.0f;
        tex.heat[i] = 0.0f;
        tex.heatDelta[i] = -1000.0f;
    }
    tex.current[x + 16 * y] = value;
}

float cell(int x, int y)
{
    return tex.current[x + 16 * y];
}

}  // namespace

TEST(AnimatedTexture, InitialPixels)
{
    LavaTexture_init(&tex, 30);
    EXPECT_EQ(tex.tileIndex, 30);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ((Rgba{tex.pixels[i * 4], tex.pixels[i * 4 + 1], tex.pixels[i * 4 + 2], tex.pixels[i * 4 + 3]}),
                  (Rgba{155, 0, 0, 255}));
    WaterTexture_init(&tex, 14);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ((Rgba{tex.pixels[i * 4], tex.pixels[i * 4 + 1], tex.pixels[i * 4 + 2], tex.pixels[i * 4 + 3]}),
                  (Rgba{32, 50, 255, 146}));
}

TEST(AnimatedTexture, PixelFormulas)
{
    EXPECT_EQ(lava(0.6f), (Rgba{255, 255, 128, 255}));  // doubled above 1
    EXPECT_EQ(lava(0.5f), (Rgba{255, 255, 128, 255}));  // exactly 1 by the formula
    EXPECT_EQ(lava(0.25f), (Rgba{205, 63, 8, 255}));
    EXPECT_EQ(lava(-3.0f), (Rgba{155, 0, 0, 255}));  // clamped at 0
    EXPECT_EQ(water(1.5f), (Rgba{64, 114, 255, 196}));
    EXPECT_EQ(water(0.5f), (Rgba{40, 66, 255, 158}));
    EXPECT_EQ(water(-1.0f), (Rgba{32, 50, 255, 146}));
    // Anaglyph converts the colour, never the alpha.
    EXPECT_EQ(lava(0.6f, true), (Rgba{241, 255, 166, 255}));
    EXPECT_EQ(water(1.5f, true), (Rgba{114, 99, 197, 196}));
    int r = 255, g = 255, b = 255;
    Anaglyph_convert(&r, &g, &b);
    EXPECT_EQ((Rgba{r, g, b, 0}), (Rgba{255, 255, 255, 0}));
}

TEST(AnimatedTexture, LavaSpreadsAndWrapsAtTheEdges)
{
    Math_initTables();
    LavaTexture_init(&tex, 30);
    quietField(0, 0, 1.0f);
    AnimatedTexture_update(&tex);
    // Near x = 15 and y = 15 the sine offsets are 0: the 3x3 neighbourhood of
    // (15, 15) reaches (0, 0) across both edges.
    EXPECT_FLOAT_EQ(cell(15, 15), 0.1f);
    EXPECT_FLOAT_EQ(cell(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(cell(8, 8), 0.0f);
    EXPECT_EQ(tex.pixels[(15 + 16 * 15) * 4 + 0], 175);  // t = 0.2: 0.2 * 100 + 155
}

TEST(AnimatedTexture, WaterSpreadsAlongXOnly)
{
    WaterTexture_init(&tex, 14);
    quietField(0, 3, 1.0f);
    AnimatedTexture_update(&tex);
    EXPECT_FLOAT_EQ(cell(0, 3), 1.0f / 3.3f);
    EXPECT_FLOAT_EQ(cell(1, 3), 1.0f / 3.3f);
    EXPECT_FLOAT_EQ(cell(15, 3), 1.0f / 3.3f);  // across the edge
    EXPECT_FLOAT_EQ(cell(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(cell(0, 4), 0.0f);
    EXPECT_FLOAT_EQ(cell(2, 3), 0.0f);
}
