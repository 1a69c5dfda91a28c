// The world the benchmarks measure on: the tables, then a generated level of a
// fixed seed (width x height x 64) brought in with a new player at its spawn.
#pragma once
#include <cstdint>

#include "base/math_tables.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

inline void BenchWorld_generate(WorldSim* world, int width, int height, int64_t seed)
{
    Math_initTables();
    BlockTypes_init();
    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = seed;
    WorldSim_init(world, nullptr);
    Level_generateNew(&world->level, width, height, 64, &config);
    WorldSim_levelIn(world, WORLD_LEVEL_LOADED, nullptr);
}
