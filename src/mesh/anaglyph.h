// The anaglyph colour conversion: a red/cyan-friendly mix of each channel,
// used for textures, animated tiles, font colours, fog and sky.
#pragma once
#include <cstdint>

// Integer form (textures and font colours); divisions truncate.
inline void Anaglyph_convert(int* r, int* g, int* b)
{
    int r0 = *r, g0 = *g, b0 = *b;
    *r = (r0 * 30 + g0 * 59 + b0 * 11) / 100;
    *g = (r0 * 30 + g0 * 70) / 100;
    *b = (r0 * 30 + b0 * 70) / 100;
}

// Float form (fog, ambient light, sky and clouds).
inline void Anaglyph_convertFloat(float* r, float* g, float* b)
{
    float r0 = *r, g0 = *g, b0 = *b;
    *r = (r0 * 30.0f + g0 * 59.0f + b0 * 11.0f) / 100.0f;
    *g = (r0 * 30.0f + g0 * 70.0f) / 100.0f;
    *b = (r0 * 30.0f + b0 * 70.0f) / 100.0f;
}
