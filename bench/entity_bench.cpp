// Entity physics on a generated 256 x 256 x 64 level: one tick of walking for a
// mob (collision boxes, clipping, step-up), and a 20-block view ray.
#include <benchmark/benchmark.h>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "world/block.h"
#include "world/level.h"
#include "world/level_collision.h"

static Level* generatedLevel()
{
    static Level level;
    static bool made = false;
    if (!made) {
        Math_initTables();
        BlockTypes_init();
        LevelGenConfig config = LevelGenConfig_defaults();
        config.fixedSeed = 1;
        config.seed = 20240601;
        level.growTrees = 1;
        Level_init(&level, 8, 8, 8);
        Level_generateNew(&level, 256, 256, 64, &config);
        Level_findSpawn(&level);
        made = true;
    }
    return &level;
}

static void BM_MobWalkTick(benchmark::State& state)
{
    Level* level = generatedLevel();
    Entity e;
    Entity_init(&e, level);
    e.footSize = 0.5f;
    e.heightOffset = 1.62f;
    Entity_resetPos(&e);
    int ticks = 0;
    for (auto _ : state) {
        Mob_travel(&e, 0.0f, -0.98f);
        if (++ticks % 200 == 0) {  // turn now and then, and start over before leaving the middle
            e.yRot += 37.0f;
            if (ticks % 2000 == 0) Entity_resetPos(&e);
        }
        benchmark::DoNotOptimize(e.x);
    }
}
BENCHMARK(BM_MobWalkTick);

static void BM_ViewRay(benchmark::State& state)
{
    Level* level = generatedLevel();
    float x = (float)level->xSpawn + 0.5f, y = (float)level->ySpawn + 1.6f, z = (float)level->zSpawn + 0.5f;
    int i = 0;
    for (auto _ : state) {
        float a = (float)(i++ % 360) * 0.0174533f;
        ClipHit hit;
        bool any = Level_clip(level, x, y, z, x + Math_sin(a) * 20.0f, y - 6.0f, z + Math_cos(a) * 20.0f, &hit);
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_ViewRay);

BENCHMARK_MAIN();
