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
#include "entity/entity_tables.h"
#include "entity/mob_kinds.h"
#include "entity/player.h"
#include "persist/level_file.h"
#include "persist/level_snapshot.h"
#include "world/block.h"
#include "world/level.h"

struct BenchWorld {
    Level level{};
    Player player{};
    std::unique_ptr<EntityTables> tables = std::make_unique<EntityTables>();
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
    Math_initTables();
    BlockTypes_init();
    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = 20240601;
    Level_init(&w->level, 8, 8, 8);
    Level_generateNew(&w->level, 256, 256, 64, &config);
    Player_init(&w->player, &w->level);
    w->level.player = &w->player;
    Random r;
    Random_setSeed(&r, 7);
    EntityTables* t = w->tables.get();
    entityTables = t;
    for (int i = 0; i < 300; i++) {
        Spot p = spot(&w->level, &r);
        Mob* m = &t->mobs[t->mobCount++];
        Mob_create(m, i % MOB_KIND_COUNT, &w->level, p.x, p.y, p.z);
        if (i % 3 == 0) m->ai.attackTarget = &w->player.e;
    }
    for (int i = 0; i < 100; i++) {
        Spot p = spot(&w->level, &r);
        Item_init(&t->items[t->itemCount++], &w->level, p.x, p.y, p.z, BLOCK_DIRT);
    }
    for (int i = 0; i < 64; i++) {
        Spot p = spot(&w->level, &r);
        Entity* owner = i % 2 ? &w->player.e : &t->mobs[i].e;
        Arrow_init(&t->arrows[t->arrowCount++], &w->level, owner, p.x, p.y, p.z, 10.0f * i, 5.0f, 1.2f);
    }
    for (int i = 0; i < 20; i++) {
        Spot p = spot(&w->level, &r);
        PrimedTnt_init(&t->primedTnt[t->primedTntCount++], &w->level, p.x, p.y, p.z);
    }
    char dir[] = "/tmp/stonewick-bench-XXXXXX";
    w->path = std::string(mkdtemp(dir)) + "/level.dat";
    return w;
}

static void BM_Save(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(&w->level, &w->player, w->tables.get());
    for (auto _ : state) {
        if (!LevelFile_save(&ctx, w->path.c_str())) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

static void BM_Load(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(&w->level, &w->player, w->tables.get());
    if (!LevelFile_save(&ctx, w->path.c_str())) state.SkipWithError("save failed");
    static Level level;
    static Player player;
    static EntityTables tables;
    Level_init(&level, 8, 8, 8);
    for (auto _ : state) {
        EntityTables_clear(&tables);
        Player_init(&player, &level);
        LevelGraph graph;
        if (!LevelFile_load(&level, w->path.c_str(), &graph)) state.SkipWithError(LevelFile_lastError());
        SaveContext into = SaveContext_of(&level, &player, &tables);
        LevelFile_restoreEntities(&into, &graph);
    }
    if (tables.mobCount != 300 || tables.itemCount != 100 || tables.arrowCount != 64 || tables.primedTntCount != 20)
        state.SkipWithError("not everything came back");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

static void BM_AutosaveSnapshot(benchmark::State& state)
{
    BenchWorld* w = world();
    SaveContext ctx = SaveContext_of(&w->level, &w->player, w->tables.get());
    for (auto _ : state) {
        LevelSnapshot* s = LevelSnapshot_take(&ctx);
        benchmark::DoNotOptimize(s);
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
    SaveContext ctx = SaveContext_of(&w->level, &w->player, w->tables.get());
    LevelSnapshot* s = LevelSnapshot_take(&ctx);
    for (auto _ : state) {
        std::vector<uint8_t> out;
        char why[100];
        if (!LevelSnapshot_serialize(s, &out, why, sizeof why)) state.SkipWithError(why);
        benchmark::DoNotOptimize(out.data());
    }
    LevelSnapshot_free(s);
}
BENCHMARK(BM_SaveStreamOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
