// Table-driven sine and cosine (65536 entries) and the float square root.
#pragma once
#include <cstdint>

void Math_initTables();
float Math_sin(float x);
float Math_cos(float x);
float Math_sqrt(float x);
// Float to int that saturates instead of overflowing: NaN gives 0. Inline:
// every block lookup of entity physics goes through it.
inline int32_t Math_toIntSaturating(float x)
{
    if (x != x) return 0;
    if (x >= 2147483648.0f) return 2147483647;
    if (x <= -2147483648.0f) return (int32_t)-2147483648LL;
    return (int32_t)x;
}
// An angle difference in degrees brought within -180..180 in one step; a
// non-finite difference counts as 0.
float Math_wrapDegrees(float degrees);
// The earlier of two angles moved by whole turns to within 180 degrees of the
// later one, so interpolating between them takes the short way; kept as it is
// when already near. A non-finite earlier angle gives the later one.
float Math_nearAngle(float earlier, float later);
// Raw access for tests and precomputed tables.
float Math_sinTableEntry(int index);
