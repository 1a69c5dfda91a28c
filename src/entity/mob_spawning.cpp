// Spawning mobs into the running level: one mob into the table, the groups
// scattered over a new level or around the player every so often.
#include <algorithm>
#include <cmath>

#include "base/progress_sink.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

// Fills the level with mobs, from a number of attempts set by its volume down to single records in
// the mob table. Mob_spawnNewLevelMobs and Mob_tickSpawning work out the attempts, Mob_maybeSpawn
// draws a kind and a starting spot for each, spawnGroup walks around that spot, and Mob_spawn has
// the last word on room and overlap. The spots and kinds are drawn from the level's own random, so
// an added or moved draw changes the ones after it.
bool Mob_spawn(WorldSim* world, int32_t kind, float x, float y, float z)
{
    EntityTables* t = &world->entities;
    if (t->mobCount >= MOB_CAPACITY) return false;
    // Built outside the table, so that a refused mob leaves no trace there and the overlap test
    // needs no exception for the mob itself.
    Mob scratch;
    if (!Mob_create(&scratch, kind, world, x, y, z)) return false;
    if (!WorldSim_isFreeOfEntities(world, &scratch.e.bb)) return false;
    Mob* stored = &t->mobs[t->mobCount++];
    *stored = scratch;
    // The copy still points at the AI inside scratch, which dies with this call. Mob_fromEntity
    // also accepts only a record that points at its own AI.
    stored->e.ai = &stored->ai;
    return true;
}

// The kinds in the order the spawning draw picks them.
static const int32_t kSpawnKinds[6] = {MOB_ZOMBIE, MOB_SKELETON, MOB_PIG, MOB_CREEPER, MOB_SPIDER, MOB_SHEEP};

static bool farEnough(const Level* level, const Entity* player, float x, float y, float z)
{
    float px, py, pz;
    if (player) {
        px = player->x, py = player->y, pz = player->z;
    } else {
        px = (float)level->xSpawn, py = (float)level->ySpawn, pz = (float)level->zSpawn;
    }
    float dx = x - px, dy = y - py, dz = z - pz;
    // At least 16 blocks away, compared as squares.
    return dx * dx + dy * dy + dz * dz >= 256.0f;
}

static bool isLiquid(const Level* level, int x, int y, int z)
{
    const BlockType* type = Block_type(Level_getTile(level, x, y, z));
    return type && type->liquidType != 0;
}

// Up to nine mobs of one kind in three short walks from (x, y, z).
static int32_t spawnGroup(WorldSim* world, int32_t kind, int x, int y, int z, const Entity* player)
{
    Level* level = &world->level;
    Random* r = &level->random;
    int32_t spawned = 0;
    for (int group = 0; group < 3; group++) {
        int gx = x, gy = y, gz = z;
        for (int step = 0; step < 3; step++) {
            // The difference of two draws gives -5 to 5, with small steps likeliest. A refused
            // spot does not undo the step: the walk goes on from there.
            gx += Random_nextInt(r, 6) - Random_nextInt(r, 6);
            gy += Random_nextInt(r, 1) - Random_nextInt(r, 1);
            gz += Random_nextInt(r, 6) - Random_nextInt(r, 6);
            // Row z = 0 is never used: the level's edge there has no ground to stand on.
            if (gx < 0 || gy < 0 || gz < 1 || gy >= level->depth - 2 || gx >= level->width || gz >= level->height)
                continue;
            if (!Level_isSolidTile(level, gx, gy - 1, gz) || Level_isSolidTile(level, gx, gy, gz) ||
                Level_isSolidTile(level, gx, gy + 1, gz))
                continue;
            float fx = (float)gx + 0.5f, fy = (float)gy + 1.0f, fz = (float)gz + 0.5f;
            if (!farEnough(level, player, fx, fy, fz)) continue;
            if (Mob_spawn(world, kind, fx, fy, fz)) spawned++;
        }
    }
    return spawned;
}

int32_t Mob_maybeSpawn(WorldSim* world, int32_t count, const Entity* awayFrom, const ProgressSink* progress)
{
    Level* level = &world->level;
    Random* r = &level->random;
    int32_t spawned = 0;
    for (int32_t i = 0; i < count; i++) {
        // Runs up to 100 on the last attempt: with a count of 5 it reports 25, 50, 75, 100.
        if (progress && i > 0) ProgressSink_setPercent(progress, (int)((int64_t)i * 100 / std::max(1, count - 1)));
        int32_t kind = kSpawnKinds[Random_nextInt(r, 6)];
        int x = Random_nextInt(r, level->width);
        float f1 = Random_nextFloat(r), f2 = Random_nextFloat(r);
        // The lower of two draws favours deep spots: on average a third of the way up.
        int y = (int)(std::fmin(f1, f2) * (float)level->depth);
        int z = Random_nextInt(r, level->height);
        if (Level_isSolidTile(level, x, y, z) || isLiquid(level, x, y, z)) continue;
        // A lit spot still passes one time in five.
        if (Level_isLit(level, x, y, z) && Random_nextInt(r, 5) != 0) continue;
        spawned += spawnGroup(world, kind, x, y, z, awayFrom);
    }
    return spawned;
}

int32_t Mob_spawnNewLevelMobs(WorldSim* world, const ProgressSink* progress)
{
    const Level* level = &world->level;
    int32_t attempts = (int32_t)((int64_t)level->width * level->height * level->depth / 800);
    return Mob_maybeSpawn(world, attempts, nullptr, progress);
}

int32_t Mob_tickSpawning(WorldSim* world)
{
    Level* level = &world->level;
    // A level of 256 x 256 x 64 gives 16: a 16 in 100 chance, and 16 attempts. Below 262144 blocks
    // it is 0, and nothing spawns here.
    int32_t a = (int32_t)((int64_t)level->width * level->height * level->depth / 262144);
    if (Random_nextInt(&level->random, 100) >= a) return 0;
    const EntityTables* t = &world->entities;
    int32_t living = t->mobCount + t->networkPlayerCount;
    // Tested once before the attempts, so a single call can end above the limit.
    if (living + 1 >= 20 * a) return 0;
    return Mob_maybeSpawn(world, a, &world->player.e, nullptr);
}
