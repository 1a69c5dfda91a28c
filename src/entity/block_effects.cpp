// Block hooks that make entities or particles: drops, TNT priming, and the
// fragments of breaking and digging a block.
#include "entity/block_effects.h"

#include "entity/item.h"
#include "entity/particle.h"
#include "entity/primed_tnt.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

// Turns block events into entities or particles of the given world. Breaking, digging and
// explosions each have their own effect, while Block_dropItems separately spawns what the block
// leaves behind. Outside creative mode TNT becomes a primed entity instead of fragments. The
// random draws made here come from the generator that Block_random returns, so their order matters
// to its other users.
void Block_dropItems(const BlockType* type, WorldSim* world, int x, int y, int z, float chance)
{
    if (world->level.creativeMode || !type->getDropCount) return;
    Random* r = Block_random();
    int n = type->getDropCount(type);
    int dropped = Block_getDroppedId((int)type->id);
    for (int i = 0; i < n; i++) {
        // Each item is drawn for on its own, not the block as a whole. A chance of 1 skips
        // nothing, since Random_nextFloat stays below 1.
        if (Random_nextFloat(r) > chance) continue;
        float fx = Random_nextFloat(r), fy = Random_nextFloat(r), fz = Random_nextFloat(r);
        // Offsets run from 0.15 to 0.85, which keeps the item's centre away from the neighbouring
        // blocks.
        Item_spawn(world, (float)x + fx * 0.7f + 0.15f, (float)y + fy * 0.7f + 0.15f, (float)z + fz * 0.7f + 0.15f,
                   dropped);
    }
}

void Block_destroyEffect(const BlockType* type, WorldSim* world, int x, int y, int z)
{
    Level* level = &world->level;
    // In creative mode TNT falls through and breaks into fragments like other blocks.
    if (type->id == BLOCK_TNT && !level->creativeMode) {
        PrimedTnt_spawn(world, (float)x + 0.5f, (float)y + 0.5f, (float)z + 0.5f, -1);
        return;
    }
    ParticleEngine* engine = &world->particles;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++) {
                // Centres of a 4 x 4 x 4 grid: i = 0 gives 0.125 and i = 3 gives 0.875.
                float px = (float)x + ((float)i + 0.5f) * 0.25f;
                float py = (float)y + ((float)j + 0.5f) * 0.25f;
                float pz = (float)z + ((float)k + 0.5f) * 0.25f;
                Particle p;
                TerrainParticle_init(&p, level, px, py, pz, px - (float)x - 0.5f, py - (float)y - 0.5f,
                                     pz - (float)z - 0.5f, type);
                ParticleEngine_add(engine, &p);
            }
}

void Block_hitEffect(const BlockType* type, WorldSim* world, int x, int y, int z, int face)
{
    Random* r = Block_random();
    float r1 = Random_nextFloat(r), r2 = Random_nextFloat(r), r3 = Random_nextFloat(r);
    // A point at least 0.1 inside the block's box: a width from 0 to 1 gives 0.1 + 0.8 * r1. The
    // switch then replaces one coordinate to put it 0.1 outside the dug face.
    float px = (float)x + type->x0 + 0.1f + (type->x1 - type->x0 - 0.2f) * r1;
    float py = (float)y + type->y0 + 0.1f + (type->y1 - type->y0 - 0.2f) * r2;
    float pz = (float)z + type->z0 + 0.1f + (type->z1 - type->z0 - 0.2f) * r3;
    switch (face) {
    case FACE_BOTTOM: py = (float)y + type->y0 - 0.1f; break;
    case FACE_TOP: py = (float)y + type->y1 + 0.1f; break;
    case FACE_NORTH: pz = (float)z + type->z0 - 0.1f; break;
    case FACE_SOUTH: pz = (float)z + type->z1 + 0.1f; break;
    case FACE_WEST: px = (float)x + type->x0 - 0.1f; break;
    case FACE_EAST: px = (float)x + type->x1 + 0.1f; break;
    default: break;
    }
    Particle p;
    TerrainParticle_init(&p, &world->level, px, py, pz, 0.0f, 0.0f, 0.0f, type);
    Particle_setPower(&p, 0.2f);
    Particle_scale(&p, 0.6f);
    ParticleEngine_add(&world->particles, &p);
}

void Block_explodedEffect(const BlockType* type, WorldSim* world, int x, int y, int z)
{
    if (type->id != BLOCK_TNT || world->level.creativeMode) return;
    // The varied fuse lets charges caught in one blast go off on different ticks.
    int life = Random_nextInt(Block_random(), 10) + 5;
    PrimedTnt_spawn(world, (float)x + 0.5f, (float)y + 0.5f, (float)z + 0.5f, life);
}
