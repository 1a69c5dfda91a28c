// One game tick (no window: the tile uploads are skipped) on a 256 x 256 x 64
// level of fixed seed, the player walking forward through the rain while
// digging with the left button held, so input, digging, hit and break
// particles, the player's physics, rain splashes and the level's block ticks
// all run. Reported per tick: median and 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "base/math_tables.h"
#include "bench_world.h"
#include "entity/world_sim.h"
#include "game/block_editing.h"
#include "game/input.h"
#include "game/shell.h"
#include "game/tick.h"
#include "world/block.h"

static WorldSim* setUpGame()
{
    Shell_resetHeadless();
    WorldSim* world = Shell_world();
    BenchWorld_generate(world, 256, 256, 20260101);
    Input_grabMouse();
    Shell_setRaining(true);
    return world;
}

static void BM_GameTick(benchmark::State& state)
{
    WorldSim* world = setUpGame();
    world->player.e.xRot = 60.0f;  // looking at the ground ahead
    world->player.keys[PLAYER_KEY_FORWARD] = 1;
    Input_setButtonHeld(0, true);
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        // The pick of the frame, straight below the eye.
        const Entity* p = &world->player.e;
        int x = (int)p->x, z = (int)p->z;
        HitResult hit{};
        HitResult_setBlock(&hit, x, Level_getHighestTile(&world->level, x, z) - 1, z, 1);
        Game_setPick(&hit, nullptr);
        auto start = std::chrono::steady_clock::now();
        Game_tick();
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, (size_t)((double)micros.size() * 0.99))];
    }
    WorldSim_destroy(world);
}
BENCHMARK(BM_GameTick)->Iterations(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
