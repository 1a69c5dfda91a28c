// The arrow record: the head (whose owner is the shooter) and its flight state.
#pragma once
#include <cstdint>

#include "entity/entity.h"

struct Arrow {
    Entity e;
    uint8_t hasHit;     // stuck in a block
    int32_t stickTime;  // ticks since it stuck
    int32_t time;       // ticks since it was shot
    int32_t type;       // 0 the local player's, 1 a mob's
    int32_t damage;
    float gravity;  // 1/speed at launch
    uint8_t taken;  // being collected
    int32_t takeTime;
    float takeStart[3];
    Entity* taker;  // the collector
};
