// Baseline costs of the random generator and the sine table.
#include "base/math_tables.h"
#include "base/random.h"
#include <benchmark/benchmark.h>

// Times one bounded random draw and one sine per iteration; DoNotOptimize takes each result so the
// compiler cannot drop the call, and x advances to vary the argument.
static void BM_RandomNextInt(benchmark::State& state)
{
    Random r;
    Random_setSeed(&r, 1);
    for (auto _ : state) benchmark::DoNotOptimize(Random_nextInt(&r, 100));
}
BENCHMARK(BM_RandomNextInt);

static void BM_MathSin(benchmark::State& state)
{
    Math_initTables();
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Math_sin(x));
        x += 0.01f;
    }
}
BENCHMARK(BM_MathSin);

BENCHMARK_MAIN();
