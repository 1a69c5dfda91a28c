// Fuzz target: LevelFile_load on any file (gzip or plain), the entity restore on
// the graph it gave, and a few ticks of the restored world, which must all end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "base/math_tables.h"
#include "entity/entity_tables.h"
#include "entity/player.h"
#include "persist/level_file.h"
#include "persist/level_snapshot.h"
#include "world/block.h"
#include "world/level.h"

static Level level;
static Player player;
static EntityTables tables;

// One tick of everything that moves, in the game's order: mobs with their AI,
// the player, arrows, items, primed TNT, then the level.
static void tickWorld()
{
    EntityTables_tickMobs(&tables, [](Mob* m) {
        Entity_beginTick(&m->e);
        Mob_tick(&m->e);
    });
    Entity_registerOldPos(&player.e);
    Player_tick(&player);
    Entity_updateBlockMapCell(&player.e);
    EntityTables_tickArrows(&tables, Arrow_tick);
    EntityTables_tickItems(&tables, Item_tick);
    EntityTables_tickPrimedTnt(&tables, PrimedTnt_tick);
    Level_tick(&level);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Math_initTables();
    BlockTypes_init();
    Level_init(&level, 4, 4, 4);
    entityTables = &tables;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loader takes a path: the input goes into a file in memory.
    static int fd = memfd_create("level.dat", 0);
    static char path[64];
    if (!path[0]) snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) return 0;

    EntityTables_clear(&tables);
    player = Player{};
    Player_init(&player, &level);
    level.player = &player;
    LevelGraph graph;
    if (LevelFile_load(&level, path, &graph)) {
        Level_calcLightDepths(&level, 0, 0, level.width, level.height);
        SaveContext ctx = SaveContext_of(&level, &player, &tables);
        LevelFile_restoreEntities(&ctx, &graph);
        for (int i = 0; i < 3; i++) tickWorld();
        // Whatever loaded also serialises: the writer's own checks hold for it.
        LevelSnapshot* snapshot = LevelSnapshot_take(&ctx);
        std::vector<uint8_t> stream;
        char why[256];
        if (!snapshot || !LevelSnapshot_serialize(snapshot, &stream, why, sizeof why)) __builtin_trap();
        LevelSnapshot_free(snapshot);
    }
    // Keep the next input's start small.
    if ((int64_t)level.width * level.height * level.depth > 4096) Level_init(&level, 4, 4, 4);
    return 0;
}
