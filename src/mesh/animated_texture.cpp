// Lava and water tile simulations. Cells wrap at the tile edges so the
// animated tiles repeat seamlessly across neighbouring blocks.
#include "mesh/animated_texture.h"

#include <cstring>

#include "base/math_tables.h"
#include "base/random.h"
#include "mesh/anaglyph.h"

// Anaglyph mixing works on the ints before they are narrowed to bytes, and alpha stays as given.
// The channels must already lie in 0..255, because the casts wrap.
static void storePixel(uint8_t out[4], int r, int g, int b, int a, bool anaglyph)
{
    if (anaglyph) Anaglyph_convert(&r, &g, &b);
    out[0] = (uint8_t)r;
    out[1] = (uint8_t)g;
    out[2] = (uint8_t)b;
    out[3] = (uint8_t)a;
}

// Values from 0.5 up reach full heat. Below that red grows linearly, green with the square and
// blue with the fourth power: value 0.25 gives t = 0.5 and the colour (205, 63, 8).
void LavaTexture_pixel(float value, bool anaglyph, uint8_t out[4])
{
    float t = value * 2.0f;
    if (t > 1.0f) {
        storePixel(out, 255, 255, 128, 255, anaglyph);
        return;
    }
    if (t < 0.0f) t = 0.0f;
    storePixel(out, (int)(t * 100.0f + 155.0f), (int)(t * t * 255.0f), (int)(t * t * t * t * 128.0f), 255, anaglyph);
}

// Unlike lava the value is not doubled, and alpha rises with it too: value 0.5 squares to 0.25 and
// gives (40, 66, 255) with alpha 158.
void WaterTexture_pixel(float value, bool anaglyph, uint8_t out[4])
{
    float t = value;
    if (t > 1.0f) {
        storePixel(out, 64, 114, 255, 196, anaglyph);
        return;
    }
    if (t < 0.0f) t = 0.0f;
    t = t * t;
    storePixel(out, (int)(t * 32.0f + 32.0f), (int)(t * 64.0f + 50.0f), 255, (int)(t * 50.0f + 146.0f), anaglyph);
}

static void computePixels(AnimatedTexture* t, void (*pixel)(float, bool, uint8_t*))
{
    for (int i = 0; i < 256; i++) pixel(t->current[i], t->anaglyph != 0, &t->pixels[i * 4]);
}

// Both pointers aim into the struct's own buffers, so a plain copy of the struct would still point
// at the original's cells.
static void swapBuffers(AnimatedTexture* t)
{
    float* tmp = t->current;
    t->current = t->next;
    t->next = tmp;
}

// Nine cells are summed but divided by 10, so a field without heat fades by a tenth each step; the
// heat of four cells feeds it again.
static void lavaStep(AnimatedTexture* t)
{
    const float* cur = t->current;
    float* heat = t->heat;
    float* delta = t->heatDelta;
    for (int x = 0; x < 16; x++) {
        for (int y = 0; y < 16; y++) {
            // Truncation leaves only -1, 0 or 1: row 4 has sine 1, giving 1.2 and so 1, while row
            // 2 gives 0.85 and so 0. This bends the sampled square into waves.
            int xOffset = (int)(Math_sin((float)y * 3.1415927f * 2.0f / 16.0f) * 1.2f);
            int yOffset = (int)(Math_sin((float)x * 3.1415927f * 2.0f / 16.0f) * 1.2f);
            float sum = 0.0f;
            for (int xx = x + xOffset - 1; xx <= x + xOffset + 1; xx++) {
                for (int yy = y + yOffset - 1; yy <= y + yOffset + 1; yy++) {
                    sum += cur[(xx & 15) + 16 * (yy & 15)];
                }
            }
            int x1 = (x + 1) & 15, y1 = (y + 1) & 15;
            t->next[x + 16 * y] =
                sum / 10.0f +
                (heat[x + 16 * y] + heat[x1 + 16 * y] + heat[x1 + 16 * y1] + heat[x + 16 * y1]) * 0.25f * 0.8f;
            // The heat moves on inside the same loop: later cells see it already changed.
            int i = x + 16 * y;
            heat[i] += delta[i] * 0.01f;
            if (heat[i] < 0.0f) heat[i] = 0.0f;
            delta[i] -= 0.06f;
            // A kick of 1.5 loses 0.06 a step, so heat climbs for 25 steps, by about 0.195 in all,
            // and then sinks back to 0.
            if (Math_random() < 0.005) delta[i] = 1.5f;
        }
    }
    swapBuffers(t);
    computePixels(t, LavaTexture_pixel);
}

// Blurs along x only. Three cells over 3.3 lose about 9% a step, which the heat makes up.
static void waterStep(AnimatedTexture* t)
{
    const float* cur = t->current;
    for (int x = 0; x < 16; x++) {
        for (int y = 0; y < 16; y++) {
            float sum = cur[((x - 1) & 15) + 16 * y] + cur[x + 16 * y] + cur[((x + 1) & 15) + 16 * y];
            t->next[x + 16 * y] = sum / 3.3f + t->heat[x + 16 * y] * 0.8f;
        }
    }
    // Heat moves in a second pass, so every cell above was computed from the previous step's heat.
    for (int x = 0; x < 16; x++) {
        for (int y = 0; y < 16; y++) {
            int i = x + 16 * y;
            t->heat[i] += t->heatDelta[i] * 0.05f;
            if (t->heat[i] < 0.0f) t->heat[i] = 0.0f;
            t->heatDelta[i] -= 0.1f;
            if (Math_random() < 0.05) t->heatDelta[i] = 0.5f;
        }
    }
    swapBuffers(t);
    computePixels(t, WaterTexture_pixel);
}

// Must run before computePixels, which reads through current. It also clears anaglyph, so that
// flag has to be set after init.
static void initCommon(AnimatedTexture* t, int tileIndex, void (*step)(AnimatedTexture*))
{
    memset(t->bufferA, 0, sizeof t->bufferA);
    memset(t->bufferB, 0, sizeof t->bufferB);
    memset(t->heat, 0, sizeof t->heat);
    memset(t->heatDelta, 0, sizeof t->heatDelta);
    t->current = t->bufferA;
    t->next = t->bufferB;
    t->tileIndex = tileIndex;
    t->anaglyph = 0;
    t->updateFn = step;
}

void LavaTexture_init(AnimatedTexture* t, int tileIndex)
{
    initCommon(t, tileIndex, lavaStep);
    // The field is still all zero, so the tile starts as one even colour, (155, 0, 0), instead of
    // unset bytes.
    computePixels(t, LavaTexture_pixel);
}

void WaterTexture_init(AnimatedTexture* t, int tileIndex)
{
    initCommon(t, tileIndex, waterStep);
    computePixels(t, WaterTexture_pixel);
}

void AnimatedTexture_update(AnimatedTexture* t)
{
    if (t->updateFn) t->updateFn(t);
}
