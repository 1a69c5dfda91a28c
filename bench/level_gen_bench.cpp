// Level generation of square levels 64 high, one thread, with a fixed seed.
// Targets: 256 x 256 in under 0.35 s and 512 x 512 in under 1.5 s (medians),
// the 512 x 512 run peaking under 100 MB of resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "base/math_tables.h"
#include "world/block.h"
#include "world/level.h"

static double peakResidentMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

static void BM_GenerateLevel(benchmark::State& state)
{
    Math_initTables();
    BlockTypes_init();
    const int size = (int)state.range(0);
    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = 20240601;
    static Level level;
    level.growTrees = 1;
    Level_init(&level, 8, 8, 8);
    for (auto _ : state) {
        Level_generateNew(&level, size, size, 64, &config);
        benchmark::DoNotOptimize(level.blocks);
    }
    Level_destroy(&level);
    // Peak of the whole process so far: runs go from small to large, so the
    // figure of the last size is that size's peak.
    state.counters["peakRssMB"] = peakResidentMegabytes();
}
BENCHMARK(BM_GenerateLevel)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
