// One tick of every mob of a generated 512 x 512 x 64 level holding its
// spawning limit (1280 mobs), the attackers chasing the player. Reports the
// median and 99th percentile of the tick besides the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "bench_world.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "platform/clock.h"
#include "world/block.h"
#include "world/level.h"

namespace {

std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
Level& level = world->level;
EntityTables* tables = &world->entities;
Player& player = world->player;

void setUpWorld()
{
    static bool made = false;
    if (made) return;
    BenchWorld_generate(world.get(), 512, 512, 20260101);
    made = true;
}

// Tops the table up to the limit and sets every attacker on the player.
void fillToTheLimit()
{
    const int32_t limit = 20 * (level.width * level.height * level.depth / 262144);
    while (tables->mobCount < limit) Mob_maybeSpawn(world.get(), 64, nullptr, nullptr);
    tables->mobCount = std::min(tables->mobCount, limit);
    for (int32_t i = 0; i < tables->mobCount; i++) {
        Mob* m = &tables->mobs[i];
        if (m->ai.attacks) m->ai.attackTarget = &player.e;
    }
}

void tickMob(Mob* mob)
{
    Entity_beginTick(&mob->e);
    Mob_tick(&mob->e);
}

}  // namespace

static void BM_TickOf1280ChasingMobs(benchmark::State& state)
{
    setUpWorld();
    fillToTheLimit();
    player.e.health = player.e.lastHealth = 1 << 30;  // the player outlasts the run
    std::vector<double> millis;
    millis.reserve(4096);
    for (auto _ : state) {
        int64_t t0 = Clock_nanos();
        EntityTables_tickMobs(tables, tickMob);
        millis.push_back((double)(Clock_nanos() - t0) / 1e6);
        state.PauseTiming();
        fillToTheLimit();  // the dead and despawned are replaced
        state.ResumeTiming();
    }
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) {
        state.counters["median_ms"] = millis[millis.size() / 2];
        state.counters["p99_ms"] = millis[std::min(millis.size() - 1, (size_t)((double)millis.size() * 0.99))];
        state.counters["mobs"] = tables->mobCount;
    }
}
BENCHMARK(BM_TickOf1280ChasingMobs)->Unit(benchmark::kMillisecond)->Iterations(1000);

BENCHMARK_MAIN();
