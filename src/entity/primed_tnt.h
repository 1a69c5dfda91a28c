// The lit TNT record; it moves with its own velocity, not the head's.
#pragma once
#include <cstdint>

#include "entity/entity.h"

struct PrimedTnt {
    Entity e;
    float xd, yd, zd;
    int32_t life;  // ticks to the explosion
    uint8_t defused;
};
