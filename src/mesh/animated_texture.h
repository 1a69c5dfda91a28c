// The lava and water tiles of the terrain atlas: small heat simulations whose
// 16x16 pixels are recomputed every game tick and copied into the atlas.
#pragma once
#include <cstdint>

struct AnimatedTexture {
    uint8_t pixels[16 * 16 * 4];  // RGBA, row by row
    int32_t tileIndex;            // the atlas tile it replaces
    uint8_t anaglyph;
    void (*updateFn)(AnimatedTexture* t);
    float bufferA[256];
    float bufferB[256];
    float* current;  // cell (x, y) is element x + 16 * y
    float* next;
    float heat[256];
    float heatDelta[256];
};

void LavaTexture_init(AnimatedTexture* t, int tileIndex);
void WaterTexture_init(AnimatedTexture* t, int tileIndex);
// One simulation step and the new pixels.
void AnimatedTexture_update(AnimatedTexture* t);

// The colour of one cell of the field (used for the pixels; exposed for tests).
void LavaTexture_pixel(float value, bool anaglyph, uint8_t out[4]);
void WaterTexture_pixel(float value, bool anaglyph, uint8_t out[4]);
