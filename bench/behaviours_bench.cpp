// One world tick of a busy 256 x 256 x 64 level (water flowing from ten
// sources, sand falling, the particle load of a 64-TNT chain explosion) and
// the chain explosion itself, tick by tick. Each reports the median and the
// 99th percentile of its tick times in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "bench_world.h"
#include "entity/block_effects.h"
#include "entity/world_sim.h"
#include "platform/clock.h"
#include "world/block.h"
#include "world/level.h"

// The world record and the blocks it starts from.
struct World {
    std::unique_ptr<WorldSim> sim = std::make_unique<WorldSim>();
    std::vector<uint8_t> pristine;
};

static World* world()
{
    static World* w = nullptr;
    if (w) return w;
    w = new World;
    WorldSim* sim = w->sim.get();
    BenchWorld_generate(sim, 256, 256, 20260101);
    // What is measured is the blocks, the TNT and the particles: no mob comes,
    // and the player stands by.
    sim->rules.spawningOff = 1;
    sim->rules.playerFrozen = 1;
    size_t n = (size_t)256 * 256 * 64;
    w->pristine.assign(sim->level.blocks, sim->level.blocks + n);
    return w;
}

static void reset(World* w)
{
    Level* level = &w->sim->level;
    memcpy(level->blocks, w->pristine.data(), w->pristine.size());
    level->tickListCount = 0;
    Level_calcLightDepths(level, 0, 0, 256, 256);
    EntityTables_clear(&w->sim->entities);
    ParticleEngine_clear(&w->sim->particles);
}

static int particleCount(const World* w)
{
    return w->sim->particles.layers[0].count + w->sim->particles.layers[1].count;
}

// 4 x 4 x 4 TNT standing on the ground at the centre, one of them lit.
static void lightChain(World* w)
{
    int x0 = 126, z0 = 126;
    int y0 = Level_getHighestTile(&w->sim->level, x0, z0);
    for (int x = x0; x < x0 + 4; x++)
        for (int y = y0; y < y0 + 4; y++)
            for (int z = z0; z < z0 + 4; z++) Level_setTileNotifyAllOffline(&w->sim->level, x, y, z, BLOCK_TNT);
    Level_setTileNotifyAllOffline(&w->sim->level, x0, y0, z0, BLOCK_AIR);
    Block_destroyEffect(blockTypes[BLOCK_TNT], w->sim.get(), x0, y0, z0);
}

static double millisSince(int64_t start)
{
    return (double)(Clock_nanos() - start) / 1.0e6;
}

static void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    state.counters["ticks"] = (double)n;
    state.counters["median_ms"] = n ? ms[n / 2] : 0.0;
    state.counters["p99_ms"] = n ? ms[std::min(n - 1, (size_t)((double)n * 0.99))] : 0.0;
    state.counters["max_ms"] = n ? ms[n - 1] : 0.0;
}

static int peakChainParticles;

static void BM_TntChain(benchmark::State& state)
{
    World* w = world();
    std::vector<double> ms;
    int peak = 0, blastTicks = 0;
    for (auto _ : state) {
        reset(w);
        lightChain(w);
        for (int tick = 0; tick < 400 && (w->sim->entities.primedTntCount > 0 || particleCount(w) > 0); tick++) {
            int before = w->sim->entities.primedTntCount;
            int64_t start = Clock_nanos();
            WorldSim_tick(w->sim.get());
            ms.push_back(millisSince(start));
            peak = std::max(peak, particleCount(w));
            blastTicks += before > w->sim->entities.primedTntCount;
        }
    }
    peakChainParticles = peak;
    report(state, ms);
    state.counters["peak_particles"] = peak;
    state.counters["blast_ticks"] = blastTicks;
}
BENCHMARK(BM_TntChain)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_BusyTick(benchmark::State& state)
{
    World* w = world();
    int load = peakChainParticles > 0 ? peakChainParticles : 6400;
    std::vector<double> ms;
    Random r;
    Random_setSeed(&r, 5);
    for (auto _ : state) {
        reset(w);
        for (int i = 0; i < 10; i++) {
            int x = 40 + i * 18, z = 60 + (i * 37) % 140;
            int y = Level_getHighestTile(&w->sim->level, x, z) + 1;
            Level_setTileNotifyAllOffline(&w->sim->level, x, y, z, BLOCK_WATER);
            Level_scheduleTick(&w->sim->level, x, y, z, BLOCK_WATER);
        }
        for (int tick = 0; tick < 600; tick++) {
            // Untimed: one sand block dropped from the sky, and fragments topped
            // up to the chain's peak.
            int sx = 20 + Random_nextInt(&r, 216), sz = 20 + Random_nextInt(&r, 216);
            if (Level_setTileNotifyAllOffline(&w->sim->level, sx, 62, sz, BLOCK_SAND))
                blockTypes[BLOCK_SAND]->onPlacedByPlayer(blockTypes[BLOCK_SAND], &w->sim->level, sx, 62, sz);
            while (particleCount(w) < load) {
                float px = 100.0f + (float)Random_nextInt(&r, 56), pz = 100.0f + (float)Random_nextInt(&r, 56);
                float py = (float)Level_getHighestTile(&w->sim->level, (int)px, (int)pz) + 2.0f;
                Particle p;
                TerrainParticle_init(&p, &w->sim->level, px, py, pz, 0.0f, 0.5f, 0.0f, blockTypes[BLOCK_TNT]);
                ParticleEngine_add(&w->sim->particles, &p);
            }
            int64_t start = Clock_nanos();
            WorldSim_tick(w->sim.get());
            ms.push_back(millisSince(start));
        }
    }
    report(state, ms);
    state.counters["particles"] = load;
    state.counters["scheduled"] = w->sim->level.tickListCount;
}
BENCHMARK(BM_BusyTick)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
