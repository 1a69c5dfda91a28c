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

struct Player;

enum { PRIMED_TNT_DEFAULT_LIFE = 40, EXPLOSION_TNT_RADIUS = 4 };

void PrimedTnt_init(PrimedTnt* tnt, WorldSim* world, float x, float y, float z);
// Into the world's table (nothing when it holds 256, or there is no world);
// life < 0 keeps the default 40 ticks.
void PrimedTnt_spawn(WorldSim* world, float x, float y, float z, int32_t life);
void PrimedTnt_tick(PrimedTnt* tnt);
// Struck by the player: with flag set, a live one is removed and drops a TNT block.
void PrimedTnt_hit(PrimedTnt* tnt, Player* player, bool flag);
