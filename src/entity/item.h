// The dropped-item record: a block lying in the world, or flying to its collector.
#pragma once
#include <cstdint>

#include "entity/entity.h"

struct Item {
    Entity e;
    int32_t resource;  // block id
    float rot;         // degrees
    int32_t tickCount;
    int32_t age;
    uint8_t taken;  // being collected
    int32_t takeTime;
    float takeStart[3];
    Entity* taker;
};
