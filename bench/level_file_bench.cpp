// The level file on a generated 256 x 256 x 64 level with 300 mobs, 100 items,
// 64 arrows and 20 primed TNT: the whole save (snapshot, stream, gzip, fsync,
// rename), the whole load (read, parse, restore), and the autosave's main-thread
// snapshot alone. Targets: save and load each under 150 ms, the snapshot under 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/math_tables.h"
#include "base/random.h"
#include "bench_world.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "persist/level_file.h"
#include "persist/level_snapshot.h"
#include "world/block.h"
#include "world/level.h"

// Four benchmarks share one populated world, built by the first call of world() and kept for the
// rest of the process, with a path in a fresh temporary directory. Saving, snapshotting and
// serializing read that world through a SaveContext, while loading writes the file itself and then
// fills a second WorldSim from it. None of them relies on another having run first.
struct BenchWorld {
    std::unique_ptr<WorldSim> sim = std::make_unique<WorldSim>();
    std::string path;
};

// A random spot on the ground.
struct Spot {
    float x, y, z;
};

static Spot spot(Level* level, Random* r)
{
    float x = Random_nextFloat(r) * 256.0f, z = Random_nextFloat(r) * 256.0f;
    return {x, (float)Level_getHighestTile(level, (int)x, (int)z) + 1.0f, z};
}

static BenchWorld* world()
{
    static BenchWorld* w = nullptr;
    if (w) return w;
    w = new BenchWorld;
    WorldSim* sim = w->sim.get();
    BenchWorld_generate(sim, 256, 256, 20240601);
    Random r;
    // The fixed seed gives the same sequence of spots in every run, so timings stay comparable.
    Random_setSeed(&r, 7);
    EntityTables* t = &sim->entities;
    for (int i = 0; i < 300; i++) {
        Spot p = spot(&w->sim->level, &r);
        Mob* m = &t->mobs[t->mobCount++];
        Mob_create(m, i % MOB_KIND_COUNT, sim, p.x, p.y, p.z);
        // Mobs 0, 3, 6 up to 297 target the player, so 100 of the 300 hold a pointer to another
        // entity.
        if (i % 3 == 0) m->ai.attackTarget = &w->sim->player.e;
    }
    for (int i = 0; i < 100; i++) {
        Spot p = spot(&w->sim->level, &r);
        Item_init(&t->items[t->itemCount++], sim, p.x, p.y, p.z, BLOCK_DIRT);
    }
    for (int i = 0; i < 64; i++) {
        Spot p = spot(&w->sim->level, &r);
        // Odd arrows belong to the player and even ones to the mob of the same index, 32 each; the
        // mob loop has to come first for those owners to exist.
        Entity* owner = i % 2 ? &w->sim->player.e : &t->mobs[i].e;
        Arrow_init(&t->arrows[t->arrowCount++], sim, owner, p.x, p.y, p.z, 10.0f * i, 5.0f, 1.2f);
    }
    for (int i = 0; i < 20; i++) {
        Spot p = spot(&w->sim->level, &r);
        PrimedTnt_init(&t->primedTnt[t->primedTntCount++], sim, p.x, p.y, p.z);
    }
    // mkdtemp replaces the Xs in place, so the template must be a writable array.
    char dir[] = "/tmp/stonewick-bench-XXXXXX";
    w->path = std::string(mkdtemp(dir)) + "/level.dat";
    return w;
}

static void BM_Save(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(w->sim.get());
    for (auto _ : state) {
        if (!LevelFile_save(&ctx, w->path.c_str())) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

static void BM_Load(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(w->sim.get());
    // Written untimed, so the load has a file even when BM_Save is filtered out.
    if (!LevelFile_save(&ctx, w->path.c_str())) state.SkipWithError("save failed");
    static WorldSim back;
    WorldSim_init(&back, nullptr);
    // A reference, so the check after the loop sees the counts the last load left.
    const EntityTables& tables = back.entities;
    for (auto _ : state) {
        LevelGraph graph;
        if (!LevelFile_load(&back.level, w->path.c_str(), &graph)) state.SkipWithError(LevelFile_lastError());
        WorldSim_levelIn(&back, WORLD_LEVEL_LOADED, nullptr);
        SaveContext into = SaveContext_of(&back);
        LevelFile_restoreEntities(&into, &graph);
    }
    // The counts match what world() put in. Because every iteration loads into the same record,
    // entities piling up from earlier loads would fail this as surely as missing ones.
    if (tables.mobCount != 300 || tables.itemCount != 100 || tables.arrowCount != 64 || tables.primedTntCount != 20)
        state.SkipWithError("not everything came back");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

static void BM_AutosaveSnapshot(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(w->sim.get());
    for (auto _ : state) {
        LevelSnapshot* s = LevelSnapshot_take(&ctx);
        benchmark::DoNotOptimize(s);
        // Freeing is kept off the clock, leaving only the cost of taking the snapshot.
        state.PauseTiming();
        LevelSnapshot_free(s);  // on the worker, after the write
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosaveSnapshot)->Unit(benchmark::kMillisecond);

// The save's own work without gzip and the file: the rest of BM_Save is compression.
static void BM_SaveStreamOnly(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(w->sim.get());
    // Taken once before the loop and serialized again each iteration, so its cost stays out of the
    // figure.
    LevelSnapshot* s = LevelSnapshot_take(&ctx);
    for (auto _ : state) {
        // A new vector each time, so growing the buffer is part of what is timed.
        std::vector<uint8_t> out;
        char why[100];
        if (!LevelSnapshot_serialize(s, &out, why, sizeof why)) state.SkipWithError(why);
        benchmark::DoNotOptimize(out.data());
    }
    LevelSnapshot_free(s);
}
BENCHMARK(BM_SaveStreamOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
