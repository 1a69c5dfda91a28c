// The pick result: the block and face under the crosshair, or that an entity
// is there (the pick names which).
#pragma once
#include <cstdint>

enum { HIT_BLOCK = 0, HIT_ENTITY = 1 };

struct HitResult {
    int32_t kind;     // HIT_BLOCK or HIT_ENTITY
    int32_t x, y, z;  // the hit block (0 for an entity hit)
    int32_t face;     // face of the block that was hit; 0 for an entity hit
};

void HitResult_setBlock(HitResult* hit, int32_t x, int32_t y, int32_t z, int32_t face);
void HitResult_setEntity(HitResult* hit);
