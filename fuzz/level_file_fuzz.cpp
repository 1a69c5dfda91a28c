// Fuzz target: LevelFile_load on any file (gzip or plain), the entity restore on
// the graph it gave, and a few ticks of the restored world as the game runs them,
// which must all end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "base/math_tables.h"
#include "entity/world_sim.h"
#include "persist/level_file.h"
#include "persist/level_snapshot.h"
#include "world/block.h"
#include "world/level.h"

static WorldSim world;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Math_initTables();
    BlockTypes_init();
    WorldSim_init(&world, nullptr);
    Level_init(&world.level, 4, 4, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loader takes a path: the input goes into a file in memory.
    static int fd = memfd_create("level.dat", 0);
    static char path[64];
    if (!path[0]) snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) return 0;

    Level* level = &world.level;
    LevelGraph graph;
    if (LevelFile_load(level, path, &graph)) {
        Level_calcLightDepths(level, 0, 0, level->width, level->height);
        WorldSim_levelIn(&world, WORLD_LEVEL_LOADED, nullptr);
        SaveContext ctx = SaveContext_of(&world);
        LevelFile_restoreEntities(&ctx, &graph);
        for (int i = 0; i < 3; i++) WorldSim_tick(&world);
        // Whatever loaded also serialises: the writer's own checks hold for it.
        LevelSnapshot* snapshot = LevelSnapshot_take(&ctx);
        std::vector<uint8_t> stream;
        char why[256];
        if (!snapshot || !LevelSnapshot_serialize(snapshot, &stream, why, sizeof why)) __builtin_trap();
        LevelSnapshot_free(snapshot);
    }
    // Keep the next input's start small.
    if ((int64_t)level->width * level->height * level->depth > 4096) Level_init(level, 4, 4, 4);
    return 0;
}
