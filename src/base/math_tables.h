// Table-driven sine and cosine (65536 entries) and the float square root.
#pragma once
#include <cstdint>

void Math_initTables();
float Math_sin(float x);
float Math_cos(float x);
float Math_sqrt(float x);
// Float to int that saturates instead of overflowing: NaN gives 0.
int32_t Math_toIntSaturating(float x);
// An angle difference in degrees brought within -180..180 in one step; a
// non-finite difference counts as 0.
float Math_wrapDegrees(float degrees);
// Raw access for tests and precomputed tables.
float Math_sinTableEntry(int index);
