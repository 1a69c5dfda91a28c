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

struct AABB;
struct Player;

enum { ARROW_PLAYER = 0, ARROW_MOB = 1 };

// A new arrow from (x, y, z) along yRot and xRot at speed blocks per tick;
// the local player's arrows do 7 damage, everyone else's 3.
void Arrow_init(Arrow* arrow, WorldSim* world, Entity* owner, float x, float y, float z, float yRot, float xRot,
                float speed);
// Into the world's table; false when it already holds 64 arrows (or there is no world).
bool Arrow_spawn(WorldSim* world, Entity* owner, float x, float y, float z, float yRot, float xRot, float speed);
void Arrow_tick(Arrow* arrow);
void Arrow_startTake(Arrow* arrow, Entity* taker);
// The entity an arrow's step box strikes: the first live listed mob (the
// shooter only after the arrow's fifth tick), else the first remote player,
// else the local player (its own arrow again only from the sixth tick); or null.
Entity* Entity_findArrowHit(WorldSim* world, const AABB* box, const Entity* owner, int32_t time);
// The player's own stuck arrows within reach are collected, while it carries
// at most 98.
void Player_pickUpArrows(Player* player);
