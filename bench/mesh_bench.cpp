// Tessellating every chunk of a generated 256 x 256 x 64 level without
// OpenGL, both passes as the chunk compiler records them.
// Target: under 120 ms for the whole level (median).
#include <benchmark/benchmark.h>

#include "base/math_tables.h"
#include "mesh/block_shapes.h"
#include "mesh/tessellator.h"
#include "world/block.h"
#include "world/level.h"

static Tessellator tess;

static Level* generatedLevel()
{
    static Level level;
    static bool made = false;
    if (!made) {
        Math_initTables();
        BlockTypes_init();
        BlockShapes_install();
        LevelGenConfig config = LevelGenConfig_defaults();
        config.fixedSeed = 1;
        config.seed = 20260101;  // the frame-rate probe's level
        level.growTrees = 1;
        Level_init(&level, 8, 8, 8);
        Level_generateNew(&level, 256, 256, 64, &config);
        made = true;
    }
    return &level;
}

// Records all chunks; returns the number of vertices.
static long tessellateAll(Level* level)
{
    long vertices = 0;
    for (int cx = 0; cx < level->width / 16; cx++) {
        for (int cy = 0; cy < level->depth / 16; cy++) {
            for (int cz = 0; cz < level->height / 16; cz++) {
                for (int pass = 0; pass < 2; pass++) {
                    bool other = false;
                    Tessellator_begin(&tess);
                    BlockShapes_tessellateRange(level, &tess, cx * 16, cy * 16, cz * 16, cx * 16 + 16, cy * 16 + 16,
                                                cz * 16 + 16, pass, &other);
                    vertices += tess.vertices;
                    Tessellator_clear(&tess);
                    if (pass == 0 && !other) break;
                }
            }
        }
    }
    return vertices;
}

static void BM_TessellateLevel(benchmark::State& state)
{
    Level* level = generatedLevel();
    long vertices = 0;
    for (auto _ : state) {
        vertices = tessellateAll(level);
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["quads"] = (double)(vertices / 4);
}
BENCHMARK(BM_TessellateLevel)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
