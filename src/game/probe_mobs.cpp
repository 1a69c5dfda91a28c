// The frame-rate probe's crowd of mobs: the same kinds, places and poses on
// every run, so that a frame with them against a frame without them tells
// what drawing them costs. They are frozen (the mob pass does not run).
#include <cmath>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "game/game.h"

// Rows across the view, nearest first, a mob every 1.5 blocks along a row.
static const float kFirstRow = 5.0f;
static const float kRowStep = 1.5f;
static const float kSpacing = 1.5f;
// Each row spans 0.7 of its distance either side: inside the picture's edges.
static const float kHalfSpread = 0.7f;

static void standOnGround(Mob* m, float x, float z)
{
    Entity* e = &m->e;
    const float feet = (float)Level_getHighestTile(e->level, (int)std::floor(x), (int)std::floor(z));
    Entity_setPos(e, x, feet + e->bbHeight / 2.0f, z);
    e->y = feet + e->heightOffset;  // where a move onto the ground would put it
}

// Walking mid-stride (frozen), facing every way, a few zombies and skeletons
// in armour, the sheep in wool.
static void pose(Mob* m, int32_t i)
{
    Entity* e = &m->e;
    e->yRot = e->yBodyRot = (float)(i * 37 % 360);
    e->xRot = 0.0f;
    e->run = e->oRun = 1.0f;
    e->animStep = e->animStepO = (float)i * 0.7f;
    e->tickCount = i;
    m->helmet = i % 5 == 0;
    m->armor = i % 7 == 0;
    m->hasFur = 1;
    Entity_beginTick(e);
    e->yBodyRotO = e->yBodyRot;
}

void Game_placeProbeMobs(int32_t count)
{
    EntityTables* t = &game.world.entities;
    const Entity* eye = &game.world.player.e;
    const float yaw = eye->yRot * (float)M_PI / 180.0f;
    // Forward and to the right along the ground.
    const float fx = Math_sin(yaw), fz = -Math_cos(yaw);
    const float rx = Math_cos(yaw), rz = Math_sin(yaw);
    int32_t placed = 0;
    for (float d = kFirstRow; placed < count && t->mobCount < MOB_CAPACITY; d += kRowStep) {
        const int32_t across = (int32_t)(2.0f * kHalfSpread * d / kSpacing) + 1;
        for (int32_t k = 0; k < across && placed < count && t->mobCount < MOB_CAPACITY; k++) {
            const float side = ((float)k - (float)(across - 1) / 2.0f) * kSpacing;
            const float x = eye->x + fx * d + rx * side, z = eye->z + fz * d + rz * side;
            Mob* m = &t->mobs[t->mobCount];
            if (!Mob_create(m, placed % MOB_KIND_COUNT, &game.world, x, eye->y, z)) break;
            m->e.ai = &m->ai;
            standOnGround(m, x, z);
            pose(m, placed);
            t->mobCount++;
            placed++;
        }
    }
}
