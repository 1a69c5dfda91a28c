// The repeating surfaces (progress background, ground and sea around the level) and
// the effect images: clouds, rain, particles and arrows.
#include <cmath>

#include "resgen.h"
#include "synth_math.h"

namespace {

Image tileOf(const Image& terrain, int t)
{
    Image img = Image_make(16, 16);
    Image_copy(img, 0, 0, terrain, (t % 16) * 16, (t / 16) * 16, 16, 16);
    return img;
}

}  // namespace

// The same dirt as the block, so the progress page feels part of the world.
Image Surface_dirt()
{
    return tileOf(Terrain_draw(), 2);
}

// The ground around the level is the base rock the level stands on.
Image Surface_rock()
{
    return tileOf(Terrain_draw(), 17);
}

// The sea: the still-water look, a little calmer and more opaque than the block.
Image Surface_water()
{
    Image img = Image_make(16, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            double v = Noise_value(x, y * 2.0, 8, 16, 301) * 0.6 + Noise_value(x * 2.0, y, 8, 16, 302) * 0.25 +
                       Hash_unit(x, y, 303) * 0.15;
            v = v * v;
            Image_set(img, x, y, Rgb((int)(v * 34 + 30), (int)(v * 66 + 52), 245, (int)(v * 40 + 168)));
        }
    return img;
}

// Clouds: one repeat covers 2048 blocks, 8 blocks a texel; solid where cloudy and
// clear elsewhere (they are drawn with the alpha test only).
Image Surface_clouds()
{
    Image img = Image_make(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            double n = Noise_fbm(x, y, 32, 256, 311) * 0.75 + Noise_value(x, y, 64, 256, 312) * 0.25;
            if (n > 0.55) {
                int shade = n > 0.6 ? 255 : 244;
                Image_set(img, x, y, Rgb(shade, shade, shade));
            }
        }
    return img;
}

// Rain: the texture repeats twice across a block and once every four blocks down;
// thin streaks, brighter at their lower end, fading at the top.
Image Surface_rain()
{
    Image img = Image_make(64, 128);
    Rng r = Rng_make(321);
    for (int i = 0; i < 46; i++) {
        int x = Rng_int(r, 64);
        int y = Rng_int(r, 128);
        int len = 7 + Rng_int(r, 10);
        for (int k = 0; k < len; k++) {
            double t = (double)k / (len - 1);  // 0 at the top of the streak
            int a = (int)(40 + 170 * t * t);
            Rgba c = Rgb(200 + (int)(40 * t), 215 + (int)(30 * t), 255, a);
            Image_set(img, x, (y + k) & 127, c);
        }
    }
    return img;
}

// Particles, 16 tiles of 8 pixels a row: smoke puffs growing from tile 0 to 7 (a
// puff shrinks through them as it ages), a water drop at tile 16.
Image Surface_particles()
{
    Image img = Image_make(128, 128);
    for (int t = 0; t < 8; t++) {
        double radius = 0.9 + t * 0.45;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                double dx = x + 0.5 - 4, dy = y + 0.5 - 4;
                // A lumpy edge so the puff does not look like a disc.
                double lump = (Hash_unit(x, y, 331 + t) - 0.5) * 0.7;
                double d = std::sqrt(dx * dx + dy * dy) + lump;
                if (d > radius) continue;
                double light = 1 - Sm_clamp((dx + dy) / 10 + 0.3, 0, 0.45);
                int v = (int)(255 * light);
                Image_set(img, t * 8 + x, y, Rgb(v, v, v));
            }
    }
    // The drop: pointed top, round belly, a highlight.
    const char* drop[8] = {
        "........", "...b....", "...bb...", "..bLbb..", "..bWbbd.", "..bbbbd.", "...ddd..", "........",
    };
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            char c = drop[y][x];
            Rgba col{};
            if (c == 'b') col = Rgb(96, 150, 255);
            if (c == 'd') col = Rgb(60, 100, 220);
            if (c == 'L') col = Rgb(170, 205, 255);
            if (c == 'W') col = Rgb(235, 245, 255);
            if (c != '.') Image_set(img, x, 8 + y, col);
        }
    return img;
}

// Arrows, 32 x 32: for type 0 (the player's) and type 1 (a mob's), a side view of
// 16 x 5 texels at rows 10t and the tail seen from behind, 5 x 5, at rows 10t + 5.
Image Surface_arrows()
{
    Image img = Image_make(32, 32);
    struct Look {
        Rgba shaft, shaftDark, feather, featherDark, head, headDark;
    };
    const Look looks[2] = {
        {Rgb(150, 112, 66), Rgb(110, 80, 46), Rgb(236, 236, 230), Rgb(196, 60, 50), Rgb(196, 198, 204),
         Rgb(120, 122, 128)},
        {Rgb(96, 84, 70), Rgb(66, 58, 48), Rgb(70, 70, 74), Rgb(40, 40, 44), Rgb(150, 150, 156), Rgb(90, 90, 96)},
    };
    for (int type = 0; type < 2; type++) {
        const Look& l = looks[type];
        int top = type * 10;
        // Side view: fletching at the left end (the tail), head at the right.
        const char* side[5] = {
            ".ff.f...........", "..ffff.......hH.", "ssssssssssssshhH", "..FFFF.......hH.", ".FF.F...........",
        };
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 16; x++) {
                char c = side[y][x];
                Rgba col{};
                if (c == 's') col = (x % 3 == 0) ? l.shaftDark : l.shaft;
                if (c == 'f') col = l.feather;
                if (c == 'F') col = l.featherDark;
                if (c == 'h') col = l.head;
                if (c == 'H') col = l.headDark;
                if (c != '.') Image_set(img, x, top + y, col);
            }
        // Tail from behind: the four vanes around the nock.
        const char* tail[5] = {
            "f...F", ".f.F.", "..s..", ".F.f.", "F...f",
        };
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 5; x++) {
                char c = tail[y][x];
                Rgba col{};
                if (c == 's') col = l.shaftDark;
                if (c == 'f') col = l.feather;
                if (c == 'F') col = l.featherDark;
                if (c != '.') Image_set(img, x, top + 5 + y, col);
            }
    }
    return img;
}
