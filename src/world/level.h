// The level: the block array, per-column light depths, spawn, colours, the
// scheduled and random block ticks. All world reads and edits go through here.
#pragma once
#include <cstdint>

#include "base/progress_sink.h"
#include "base/random.h"
#include "world/aabb.h"

// Told of every block and light change. The chunk renderer fills one in and
// sets Level::renderer to it; Level::renderer is null when nothing listens.
struct LevelListener {
    void* renderer;  // the listener's own state, passed back to each hook
    void (*tileChanged)(void* renderer, int x, int y, int z);
    void (*lightColumnChanged)(void* renderer, int x, int z, int y0, int y1);
    void (*allChanged)(void* renderer);
};

struct ScheduledTick {
    int32_t x, y, z;
    int32_t id;     // the block id there when the tick was scheduled
    int32_t delay;  // remaining scheduled passes
};

struct Level {
    int32_t width;            // x extent
    int32_t height;           // z extent (horizontal)
    int32_t depth;            // y extent (vertical)
    uint8_t* blocks;          // width*height*depth, index (y*height + z)*width + x
    int32_t* lightDepths;     // width*height, index z*width + x
    LevelListener* renderer;  // not owned; null when no renderer is attached
    int32_t unprocessed;      // random-tick budget carried between ticks
    char name[64];
    char creator[64];
    int64_t createTime;  // milliseconds since 1970
    int32_t xSpawn, ySpawn, zSpawn;
    float rotSpawn;
    int32_t randValue;  // state of the random-tick sequence
    Random random;      // used by block behaviours
    int32_t tickCount;
    ScheduledTick* tickList;
    int32_t tickListCount;
    int32_t tickListCapacity;
    uint8_t networkMode;  // came from a server: behaviours do not edit it
    uint8_t creativeMode;
    uint8_t growTrees;  // flowers never die while set
    int32_t skyColor;
    int32_t fogColor;
    int32_t cloudColor;
    int32_t waterLevel;
};

// How new levels are made: progress reporting, the creator's name, and an
// optional fixed seed. With fixedSeed set, every generator that generation
// would seed from the clock (the generator's, the level's random, the spawn
// search's) is seeded with Random_setSeed(seed) instead.
struct LevelGenConfig {
    ProgressSink progress;
    char creator[64];
    uint8_t fixedSeed;
    int64_t seed;
};
// No progress, creator "anonymous", seeded from the clock.
LevelGenConfig LevelGenConfig_defaults();

// The most blocks a level from a server may hold: four times the largest
// level the game generates, far above any real one.
constexpr int64_t LEVEL_MAX_NETWORK_BLOCKS = 64LL * 1024 * 1024;

// Construction and replacement. Allocation failures write "Failed to allocate
// level memory" to standard error and end the process with status 1.
void Level_init(Level* level, int width, int height, int depth);
// A new level made by the generator; a null config means the defaults.
void Level_generateNew(Level* level, int width, int height, int depth, const LevelGenConfig* config);
// Installs a server's blocks (width*height*depth bytes of data, copied) in
// network mode. The sizes come from outside: each must be at least 1 and the
// blocks at most LEVEL_MAX_NETWORK_BLOCKS. The new arrays are allocated before
// the old level is let go, so on any failure the level is left as it was and
// false is returned; this never ends the process.
bool Level_setDataFromNetwork(Level* level, int width, int height, int depth, const uint8_t* data);
// Installs a level file's blocks. Sizes that are not positive or hold more than
// 2^31-1 blocks, and running out of memory, return false with the level as it
// was (blocks still the caller's); on success it takes ownership of blocks
// (malloc'd, width*height*depth bytes). This never ends the process.
bool Level_setData(Level* level, int width, int height, int depth, uint8_t* blocks);
void Level_initEmpty(Level* level);
void Level_destroy(Level* level);
void Level_setSpawn(Level* level, int x, int y, int z, float rot);

// Queries; coordinates outside the level read as air (and lit).
int Level_getTile(const Level* level, int x, int y, int z);
bool Level_isSolidTile(const Level* level, int x, int y, int z);
bool Level_isLit(const Level* level, int x, int y, int z);
float Level_getBrightness(const Level* level, int x, int y, int z);
int Level_getHighestTile(const Level* level, int x, int z);
float Level_getWaterLevel(const Level* level);
float Level_getGroundLevel(const Level* level);
bool Level_containsAnyLiquid(const Level* level, const AABB* box);
bool Level_containsLiquid(const Level* level, const AABB* box, int liquidType);

// Edits; each returns 1 when the block changed. The five setters, by whom they tell
// (an Offline one does nothing to a level from a server; the others edit it too):
//   NotifyNone                       nobody: the byte is stored quietly
//   NotifyBlock, NotifyBlockOffline  the old and new block's hooks, the column's light, the renderer
//   NotifyAll, NotifyAllOffline      all that, then the six neighbours (the block behaviours' edit is Offline)
int Level_setTileNotifyNone(Level* level, int x, int y, int z, int id);
int Level_setTileNotifyBlock(Level* level, int x, int y, int z, int id);
int Level_setTileNotifyBlockOffline(Level* level, int x, int y, int z, int id);
int Level_setTileNotifyAll(Level* level, int x, int y, int z, int id);
int Level_setTileNotifyAllOffline(Level* level, int x, int y, int z, int id);
void Level_swapTiles(Level* level, int x1, int y1, int z1, int x2, int y2, int z2);
void Level_neighbourChanged(Level* level, int x, int y, int z, int changedId);
void Level_updateNeighboursAt(Level* level, int x, int y, int z, int changedId);
void Level_scheduleTick(Level* level, int x, int y, int z, int id);

// One world step: scheduled ticks every fifth call, then the random ticks.
void Level_tick(Level* level);
// One pass of the scheduled ticks alone, without the random ones (tests, tools).
void Level_runScheduledTicks(Level* level);
void Level_calcLightDepths(Level* level, int x0, int z0, int w, int h);
void Level_findSpawn(Level* level);
// The spawn search with a generator the caller seeded.
void Level_findSpawnWith(Level* level, Random* random);

// Grows a tree with its trunk base at (x, y, z); false when there is no room.
bool Level_growTree(Level* level, int x, int y, int z);
