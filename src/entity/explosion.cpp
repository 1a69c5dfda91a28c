// Explosions: the sphere of removed blocks, then the damage to entities.
#include "entity/explosion.h"

#include <cmath>

#include "entity/block_effects.h"
#include "entity/mob.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

// Clears the explodable blocks inside a sphere, then hurts entities around the same centre. The
// block pass finishes before any entity is measured. For each cell, blowOut looks up the block
// type before writing air, because the drops and the exploded effect still need it afterwards.
static void blowOut(WorldSim* world, int bx, int by, int bz)
{
    Level* level = &world->level;
    int id = Level_getTile(level, bx, by, bz);
    const BlockType* type = Block_type(id);
    if (!type || !type->explodable) return;
    // Only a block that really goes drops items and reacts; otherwise TNT next
    // to TNT would prime again on every blast.
    if (level->networkMode || !Level_setTileNotifyBlock(level, bx, by, bz, BLOCK_AIR)) return;
    Block_dropItems(type, world, bx, by, bz, 0.3f);
    Level_updateNeighboursAt(level, bx, by, bz, BLOCK_AIR);
    Block_explodedEffect(type, world, bx, by, bz);
}

void Explosion_explode(WorldSim* world, Entity* source, float x, float y, float z, float radius)
{
    if (!world) return;
    const Level* level = &world->level;
    int x0 = (int)(x - radius - 1.0f), x1 = (int)(x + radius + 1.0f);
    // The y loop includes its lower end while x and z stop before their upper end, hence the -1:
    // with centre 10.5 and radius 4 all three cover 5 to 14.
    int yTop = (int)(y + radius + 1.0f) - 1, yBottom = (int)(y - radius - 1.0f);
    int z0 = (int)(z - radius - 1.0f), z1 = (int)(z + radius + 1.0f);
    for (int bx = x0; bx < x1; bx++) {
        for (int by = yTop; by >= yBottom; by--) {
            for (int bz = z0; bz < z1; bz++) {
                if (bx < 0 || by < 0 || bz < 0 || bx >= level->width || by >= level->depth || bz >= level->height)
                    continue;
                float dx = (float)bx + 0.5f - x, dy = (float)by + 0.5f - y, dz = (float)bz + 0.5f - z;
                if (!(radius * radius > dx * dx + dy * dy + dz * dz)) continue;
                blowOut(world, bx, by, bz);
            }
        }
    }
    Explosion_hurtEntities(world, source, x, y, z, radius);
}

static void hurtIfNear(Entity* e, Entity* source, float x, float y, float z, float radius)
{
    float dx = e->x - x, dy = e->y - y, dz = e->z - z;
    // A zero radius gives infinity or NaN here, and both fail the test below, so nothing is hurt.
    float r = std::sqrt(dx * dx + dy * dy + dz * dz) / radius;
    // The cast drops the fraction: radius 4 at distance 2 gives 8.5, so 8 damage; the centre gives
    // 16 and the edge 1.
    if (r <= 1.0f) Mob_hurt(e, source, (int)((1.0f - r) * 15.0f + 1.0f));
}

void Explosion_hurtEntities(WorldSim* world, Entity* source, float x, float y, float z, float radius)
{
    EntityTables* t = &world->entities;
    for (int32_t i = 0; i < t->mobCount; i++) {
        Entity* m = &t->mobs[i].e;
        // A removed mob keeps its slot until the table pass swaps it out, so the flag must be
        // tested here.
        if (m != source && !m->removed && m->inBlockMap) hurtIfNear(m, source, x, y, z, radius);
    }
    for (int32_t i = 0; i < t->networkPlayerCount; i++) {
        Entity* n = t->networkPlayers[i];
        if (n && n != source && !n->removed && n->inBlockMap) hurtIfNear(n, source, x, y, z, radius);
    }
    Entity* player = &world->player.e;
    if (player != source) hurtIfNear(player, source, x, y, z, radius);
}
