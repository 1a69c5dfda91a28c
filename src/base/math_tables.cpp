// The sine table is built once by the process entry and only read afterwards.
#include "base/math_tables.h"

#include <cmath>

static float sinTable[65536];
static bool tablesBuilt = false;

// The sine of an angle in [0, 2 pi). Past a quarter turn the angle is first
// brought near zero, with pi split into two doubles, so the table does not
// depend on how the C library reduces large arguments: some reduce with an
// inexact pi and get sin(M_PI), which is pi - M_PI = 1.2246469e-16, wrong in
// its fifth digit.
static double tableSine(double a)
{
    const double piLow = 1.2246467991473532e-16;  // pi - M_PI
    if (a <= M_PI / 2) return std::sin(a);
    if (a <= 3 * M_PI / 2) return std::sin((M_PI - a) + piLow);
    return -std::sin((2 * M_PI - a) + 2 * piLow);
}

void Math_initTables()
{
    if (tablesBuilt) return;
    sinTable[0] = 0.0f;
    for (int i = 1; i < 65536; i++) {
        sinTable[i] = (float)tableSine((double)i * M_PI * 2.0 * (1.0 / 65536.0));
    }
    tablesBuilt = true;
}

float Math_sin(float x)
{
    return sinTable[(uint32_t)Math_toIntSaturating(x * 10430.378f) & 0xFFFF];
}

float Math_cos(float x)
{
    return sinTable[(uint32_t)Math_toIntSaturating(x * 10430.378f + 16384.0f) & 0xFFFF];
}

float Math_sqrt(float x)
{
    return sqrtf(x);
}

float Math_sinTableEntry(int index)
{
    return sinTable[index & 0xFFFF];
}

float Math_wrapDegrees(float degrees)
{
    if (!std::isfinite(degrees)) return 0.0f;
    return (float)std::remainder((double)degrees, 360.0);
}

float Math_nearAngle(float earlier, float later)
{
    float d = later - earlier;
    if (d >= -180.0f && d < 180.0f) return earlier;
    return later - Math_wrapDegrees(d);
}
