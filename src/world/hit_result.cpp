// Filling the pick result; every field is written each time.
#include "world/hit_result.h"

void HitResult_setBlock(HitResult* hit, int32_t x, int32_t y, int32_t z, int32_t face)
{
    hit->kind = HIT_BLOCK;
    hit->x = x;
    hit->y = y;
    hit->z = z;
    hit->face = face;
}

void HitResult_setEntity(HitResult* hit)
{
    hit->kind = HIT_ENTITY;
    hit->x = 0;
    hit->y = 0;
    hit->z = 0;
    hit->face = 0;
}
