// Level storage: the block array and its light depths, edits with their
// hooks and renderer notifications, scheduled and random ticks, the spawn.
#include "world/level.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/math_tables.h"
#include "platform/clock.h"
#include "world/block.h"
#include "world/level_gen.h"

// Keeps a level as a flat array of block ids plus one light depth per column, where width runs
// along x, height along z and depth along y. The functions that start a level replace both arrays
// and drop the pending ticks, and light depths mean nothing until Level_calcLightDepths has read
// the blocks. Edits come in layers: a bare write, then one with hooks, light and renderer, then
// one that also tells the six neighbours. Hooks call back into these edits, so edits nest, and an
// edit that changes nothing returns 0 and goes no further. A set networkMode turns the Offline
// edits, swaps and tick scheduling into no-ops.
LevelGenConfig LevelGenConfig_defaults()
{
    return LevelGenConfig{{nullptr, nullptr, nullptr, nullptr}, "anonymous", 0, 0};
}

[[noreturn]] static void failAllocation()
{
    fputs("Failed to allocate level memory\n", stderr);
    exit(1);
}

// Blocks are indexed with 32-bit ints, so a level holds at most 2^31-1 blocks.
static bool sizesFit(int width, int height, int depth)
{
    if (width < 1 || height < 1 || depth < 1) return false;
    int64_t columns = (int64_t)width * height;  // each factor below 2^31: no overflow
    // The column test must come first: && stops there for an oversized area, so the product with
    // depth stays within 64 bits. For example 65536 x 65536 columns is 2^32 and is refused before
    // depth is used.
    return columns <= INT32_MAX && columns * depth <= INT32_MAX;
}

// Larger or non-positive sizes are treated like a failed allocation.
static void checkSizes(int width, int height, int depth)
{
    if (!sizesFit(width, height, depth)) failAllocation();
}

// Never returns null, since a failed allocation ends the process. Zeroed memory is a level full of
// air; without zeroing the caller has to write each block before anything reads it.
static uint8_t* allocBlocks(int width, int height, int depth, bool zeroed)
{
    size_t n = (size_t)width * (size_t)height * (size_t)depth;
    void* p = zeroed ? calloc(n, 1) : malloc(n);
    if (!p) failAllocation();
    return (uint8_t*)p;
}

// Every column at the given depth; null when out of memory.
static int32_t* newLightDepths(int width, int height, int depth)
{
    size_t n = (size_t)width * (size_t)height;
    int32_t* p = (int32_t*)malloc(n * sizeof(int32_t));
    if (!p) return nullptr;
    for (size_t i = 0; i < n; i++) p[i] = depth;
    return p;
}

static int32_t* allocLightDepths(int width, int height, int depth)
{
    int32_t* p = newLightDepths(width, height, depth);
    if (!p) failAllocation();
    return p;
}

// The clock seeds every generator of a new level, unless a fixed seed is set.
static void seedGenerator(Random* r, const LevelGenConfig* config)
{
    // The flag decides, not the seed value, so a seed of 0 can be a fixed seed too.
    if (config->fixedSeed) Random_setSeed(r, config->seed);
    else Random_initFromTime(r, Platform_seedTime());
}

// Pointers and counts are cleared, so a second call is harmless. The block array goes to free(),
// so an array handed to the level must come from malloc or its relatives.
static void freeArrays(Level* level)
{
    free(level->blocks);
    free(level->lightDepths);
    free(level->tickList);
    level->blocks = nullptr;
    level->lightDepths = nullptr;
    level->tickList = nullptr;
    level->tickListCount = 0;
    level->tickListCapacity = 0;
}

// Leaves the arrays null, so the caller must attach new ones before any query. The tick count,
// colours, generator and renderer carry over from the old level.
static void resetForNewContents(Level* level, int width, int height, int depth)
{
    freeArrays(level);
    level->width = width;
    level->height = height;
    level->depth = depth;
    level->unprocessed = 0;
    level->waterLevel = depth / 2;
    level->xSpawn = level->ySpawn = level->zSpawn = 0;
    level->rotSpawn = 0.0f;
}

void Level_init(Level* level, int width, int height, int depth)
{
    checkSizes(width, height, depth);
    // Frees whatever the struct points to, so a Level must be zeroed before its first Level_init.
    freeArrays(level);
    level->width = width;
    level->height = height;
    level->depth = depth;
    level->renderer = nullptr;
    level->unprocessed = 0;
    level->xSpawn = level->ySpawn = level->zSpawn = 0;
    level->rotSpawn = 0.0f;
    Random_initFromTime(&level->random, Platform_seedTime());
    level->randValue = Random_next(&level->random, 32);
    level->tickCount = 0;
    level->skyColor = 0x99CCFF;
    level->fogColor = 0xFFFFFF;
    level->cloudColor = 0xFFFFFF;
    level->networkMode = 0;
    level->waterLevel = depth / 2;
    level->blocks = allocBlocks(width, height, depth, true);
    // Each depth starts at the level's full depth, one above the top layer, so no block inside
    // counts as lit until Level_calcLightDepths runs.
    level->lightDepths = allocLightDepths(width, height, depth);
}

void Level_generateNew(Level* level, int width, int height, int depth, const LevelGenConfig* config)
{
    const LevelGenConfig defaults = LevelGenConfig_defaults();
    if (!config) config = &defaults;
    checkSizes(width, height, depth);
    LevelListener* renderer = level->renderer;
    // Detached while the level is rebuilt, so the renderer gets no tile or light callbacks for a
    // half-made level. It is put back once the light depths are right.
    level->renderer = nullptr;
    resetForNewContents(level, width, height, depth);
    level->networkMode = 0;
    seedGenerator(&level->random, config);
    level->randValue = Random_next(&level->random, 32);
    // Not zeroed, so the generator has to fill the whole array before the light scan reads it.
    level->blocks = allocBlocks(width, height, depth, false);
    level->lightDepths = allocLightDepths(width, height, depth);
    LevelGen_generate(level, config);
    Level_calcLightDepths(level, 0, 0, width, height);
    level->renderer = renderer;
}

// Copies width * height * depth bytes from data, which stays the caller's. Both arrays are
// allocated before the old level is touched, so a false return leaves that level as it was.
bool Level_setDataFromNetwork(Level* level, int width, int height, int depth, const uint8_t* data)
{
    if (width < 1 || height < 1 || depth < 1) return false;
    // Columns first: with them capped the product with the depth cannot overflow.
    int64_t columns = (int64_t)width * height;
    if (columns > LEVEL_MAX_NETWORK_BLOCKS || columns * depth > LEVEL_MAX_NETWORK_BLOCKS) return false;
    int64_t n = columns * depth;
    uint8_t* blocks = (uint8_t*)malloc((size_t)n);
    int32_t* lightDepths = newLightDepths(width, height, depth);
    if (!blocks || !lightDepths) {
        free(blocks);
        free(lightDepths);
        return false;
    }
    memcpy(blocks, data, (size_t)n);

    LevelListener* renderer = level->renderer;
    level->renderer = nullptr;
    resetForNewContents(level, width, height, depth);
    // From here on block behaviours can't change the level through the Offline edits; only direct
    // edits still work.
    level->networkMode = 1;
    level->blocks = blocks;
    level->lightDepths = lightDepths;
    Level_calcLightDepths(level, 0, 0, width, height);
    level->renderer = renderer;
    return true;
}

// On success the level owns blocks and frees it later; on false it still belongs to the caller.
// Light depths are only set to their dark starting value, so Level_calcLightDepths has to follow.
// The spawn, tick count and networkMode are kept.
bool Level_setData(Level* level, int width, int height, int depth, uint8_t* blocks)
{
    if (!blocks || !sizesFit(width, height, depth)) return false;
    // The new arrays exist before the old level goes, so a failure leaves it whole.
    int32_t* lightDepths = newLightDepths(width, height, depth);
    if (!lightDepths) return false;
    // The old level's pending ticks would fire on the new contents.
    freeArrays(level);
    level->width = width;
    level->height = height;
    level->depth = depth;
    level->blocks = blocks;
    level->lightDepths = lightDepths;
    level->waterLevel = depth / 2;
    if (level->renderer && level->renderer->allChanged) level->renderer->allChanged(level->renderer->renderer);
    return true;
}

void Level_initEmpty(Level* level)
{
    Level_init(level, 8, 8, 8);
    Level_calcLightDepths(level, 0, 0, 8, 8);
    // Lowered only for the spawn search. A column without ground gives y = 1, which beats a water
    // level of 0 on the first try; with the normal level of 4 all tries would fail and the spawn
    // would end at y = -100.
    level->waterLevel = 0;
    Level_findSpawn(level);
    level->waterLevel = level->depth / 2;
}

void Level_destroy(Level* level)
{
    freeArrays(level);
}

void Level_setSpawn(Level* level, int x, int y, int z, float rot)
{
    level->xSpawn = x;
    level->ySpawn = y;
    level->zSpawn = z;
    level->rotSpawn = rot;
}

// --- queries ---

static inline bool inside(const Level* level, int x, int y, int z)
{
    return x >= 0 && y >= 0 && z >= 0 && x < level->width && y < level->depth && z < level->height;
}

// Layers of rows along x, stacked upward in y. In an 8x8x8 level (1, 2, 3) gives (2*8 + 3)*8 + 1 =
// 153. The position must be inside the level.
static inline int indexOf(const Level* level, int x, int y, int z)
{
    return (y * level->height + z) * level->width + x;
}

// Outside the level reads as air, so callers such as the sponge scan can run past the edges
// without checks of their own.
int Level_getTile(const Level* level, int x, int y, int z)
{
    if (!inside(level, x, y, z)) return 0;
    return level->blocks[indexOf(level, x, y, z)];
}

bool Level_isSolidTile(const Level* level, int x, int y, int z)
{
    const BlockType* type = Block_type(Level_getTile(level, x, y, z));
    return type && type->isOpaque && type->isOpaque(type);
}

// A column's light depth is the y of its highest blocker, and that blocker counts as lit itself:
// with depth 10, y = 10 is lit and y = 9 is not. Anything outside the level is lit.
bool Level_isLit(const Level* level, int x, int y, int z)
{
    if (!inside(level, x, y, z)) return true;
    return y >= level->lightDepths[z * level->width + x];
}

float Level_getBrightness(const Level* level, int x, int y, int z)
{
    return Level_isLit(level, x, y, z) ? 1.0f : 0.6f;
}

// A non-air block that is not a liquid (an id without a type counts).
static inline bool isGround(int id)
{
    if (id == 0) return false;
    const BlockType* type = blockTypes[id];
    return !type || type->liquidType == LIQUID_NONE;
}

// Gives the y just above the highest ground block, skipping liquids: ground at y = 31 under water
// gives 32. Zero means no ground or a column outside the level.
int Level_getHighestTile(const Level* level, int x, int z)
{
    if (x < 0 || z < 0 || x >= level->width || z >= level->height) return 0;
    for (int y = level->depth - 1; y >= 0; y--)
        if (isGround(level->blocks[indexOf(level, x, y, z)])) return y + 1;
    return 0;
}

float Level_getWaterLevel(const Level* level)
{
    return (float)level->waterLevel;
}

float Level_getGroundLevel(const Level* level)
{
    return (float)level->waterLevel - 2.0f;
}

// Block range of a box along one axis, clipped to [0, size): from
// trunc(v0) - 1 for a negative v0 (so always 0 then) to trunc(v1) + 1.
static void boxRange(float v0, float v1, int size, int* from, int* to)
{
    int a = v0 < 0.0f ? 0 : Math_toIntSaturating(v0);
    // The end block is included even if the box only touches it: with size 8, a box from 1.5 to
    // 2.0 covers blocks 1 and 2. A box wholly beyond the far edge starts at or past the end and
    // visits nothing.
    int b = Math_toIntSaturating(v1);
    *from = a;
    *to = b < size ? (b < 0 ? 0 : b + 1) : size;
}

// Visits the blocks a box covers; liquidType 0 matches any liquid.
static bool boxHasLiquid(const Level* level, const AABB* box, int liquidType)
{
    int x0, x1, y0, y1, z0, z1;
    boxRange(box->x0, box->x1, level->width, &x0, &x1);
    boxRange(box->y0, box->y1, level->depth, &y0, &y1);
    boxRange(box->z0, box->z1, level->height, &z0, &z1);
    for (int x = x0; x < x1; x++)
        for (int y = y0; y < y1; y++)
            for (int z = z0; z < z1; z++) {
                const BlockType* type = blockTypes[level->blocks[indexOf(level, x, y, z)]];
                if (!type) continue;
                if (liquidType == 0 ? type->liquidType > 0 : (int)type->liquidType == liquidType) return true;
            }
    return false;
}

bool Level_containsAnyLiquid(const Level* level, const AABB* box)
{
    return boxHasLiquid(level, box, 0);
}

bool Level_containsLiquid(const Level* level, const AABB* box, int liquidType)
{
    // Zero would mean any liquid to the shared scan, so it is turned away here.
    if (liquidType <= 0) return false;
    return boxHasLiquid(level, box, liquidType);
}

// --- edits ---

int Level_setTileNotifyNone(Level* level, int x, int y, int z, int id)
{
    // Writes the id alone: no hooks, light, renderer or neighbours. That suits swaps such as
    // moving to still liquid, where a notification would start the liquid again. Returns 0 when
    // outside or unchanged.
    if (!inside(level, x, y, z)) return 0;
    uint8_t* cell = &level->blocks[indexOf(level, x, y, z)];
    if (*cell == (uint8_t)id) return 0;
    *cell = (uint8_t)id;
    return 1;
}

int Level_setTileNotifyBlock(Level* level, int x, int y, int z, int id)
{
    if (!inside(level, x, y, z)) return 0;
    uint8_t* cell = &level->blocks[indexOf(level, x, y, z)];
    uint8_t old = *cell;
    uint8_t now = (uint8_t)id;
    if (old == now) return 0;
    const BlockType* oldType = blockTypes[old];
    if (now != 0) {
        *cell = now;
        // Runs after the write, so the hook sees the new block. The sponge's hook depends on it:
        // water told to flow back must no longer find the sponge there.
        if (oldType && oldType->onRemoved) oldType->onRemoved(oldType, level, x, y, z);
    } else {
        // The border below sea level always refills with water.
        bool border = x == 0 || z == 0 || x == level->width - 1 || z == level->height - 1;
        float fy = (float)y;
        float sea = (float)level->waterLevel;
        // With a water level of 32 this covers y = 30 and 31. Clearing such an edge block stores
        // water instead of air, and the added hook below is then the water's.
        if (border && fy >= sea - 2.0f && fy < sea) now = BLOCK_WATER;
        *cell = now;
        if (oldType && oldType->onRemoved) oldType->onRemoved(oldType, level, x, y, z);
    }
    const BlockType* newType = blockTypes[now];
    if (newType && newType->onAdded) newType->onAdded(newType, level, x, y, z);
    // The hooks may have edited this cell again, as a merging slab does, so the light is worked
    // out from the array as it now stands.
    Level_calcLightDepths(level, x, z, 1, 1);
    if (level->renderer && level->renderer->tileChanged)
        level->renderer->tileChanged(level->renderer->renderer, x, y, z);
    return 1;
}

int Level_setTileNotifyBlockOffline(Level* level, int x, int y, int z, int id)
{
    // The 0 tells callers that nothing was placed; Liquid_flowInto, for one, then schedules no
    // tick.
    if (level->networkMode) return 0;
    return Level_setTileNotifyBlock(level, x, y, z, id);
}

int Level_setTileNotifyAllOffline(Level* level, int x, int y, int z, int id)
{
    if (level->networkMode) return 0;
    return Level_setTileNotifyAll(level, x, y, z, id);
}

int Level_setTileNotifyAll(Level* level, int x, int y, int z, int id)
{
    // An unchanged cell stops here, which keeps neighbour hooks from setting each other off
    // forever over the same id.
    if (!Level_setTileNotifyBlock(level, x, y, z, id)) return 0;
    Level_updateNeighboursAt(level, x, y, z, id);
    return 1;
}

void Level_swapTiles(Level* level, int x1, int y1, int z1, int x2, int y2, int z2)
{
    if (level->networkMode) return;
    int a = Level_getTile(level, x1, y1, z1);
    int b = Level_getTile(level, x2, y2, z2);
    // Both ids are read before either write, and both cells are written before any neighbour is
    // told. When sand falls from y = 5 to 3, sand at y = 6 is told only after the move is
    // complete, and then falls in turn.
    Level_setTileNotifyBlock(level, x1, y1, z1, b);
    Level_setTileNotifyBlock(level, x2, y2, z2, a);
    Level_updateNeighboursAt(level, x1, y1, z1, b);
    Level_updateNeighboursAt(level, x2, y2, z2, a);
}

void Level_neighbourChanged(Level* level, int x, int y, int z, int changedId)
{
    if (!inside(level, x, y, z)) return;
    const BlockType* type = blockTypes[level->blocks[indexOf(level, x, y, z)]];
    if (type && type->neighbourChanged) type->neighbourChanged(type, level, x, y, z, changedId);
}

// Each neighbour is looked up when its turn comes, so a hook run for an earlier one may already
// have changed a later one.
void Level_updateNeighboursAt(Level* level, int x, int y, int z, int changedId)
{
    Level_neighbourChanged(level, x - 1, y, z, changedId);
    Level_neighbourChanged(level, x + 1, y, z, changedId);
    Level_neighbourChanged(level, x, y - 1, z, changedId);
    Level_neighbourChanged(level, x, y + 1, z, changedId);
    Level_neighbourChanged(level, x, y, z - 1, changedId);
    Level_neighbourChanged(level, x, y, z + 1, changedId);
}

// Appends to the tick list, growing it to 16 and then doubling; an entry that
// finds no memory is dropped.
static void appendTick(Level* level, const ScheduledTick& tick)
{
    if (level->tickListCount == level->tickListCapacity) {
        int32_t capacity = level->tickListCapacity == 0 ? 16 : level->tickListCapacity * 2;
        if (capacity <= level->tickListCapacity) return;
        // The list may move here, so nothing may keep a pointer or reference to an entry across an
        // append. On failure the old list stays valid.
        void* grown = realloc(level->tickList, (size_t)capacity * sizeof(ScheduledTick));
        if (!grown) return;
        level->tickList = (ScheduledTick*)grown;
        level->tickListCapacity = capacity;
    }
    level->tickList[level->tickListCount++] = tick;
}

void Level_scheduleTick(Level* level, int x, int y, int z, int id)
{
    if (level->networkMode) return;
    const BlockType* type = Block_type(id);
    // Counted in passes, not ticks: a delay of 5 is counted down on five passes and fires on the
    // sixth, and Level_tick makes a pass every fifth tick.
    int delay = type ? (int)type->tickDelay : 0;
    appendTick(level, ScheduledTick{x, y, z, id, delay});
}

// Smallest b >= 1 with 2^b >= n.
static int bitsFor(int n)
{
    int b = 1;
    while (b < 31 && (1 << b) < n) b++;
    return b;
}

// The shift can reach 62 for large levels, while shifting a 32-bit value by 32 or more is
// undefined. From 31 on only the sign is left, so the result is the same.
static inline int32_t shiftRight(int32_t v, int s)
{
    return s >= 31 ? (v >> 31) : (v >> s);
}

void Level_runScheduledTicks(Level* level)
{
    // Fixed before the loop, so entries added by updates or put back with a lower delay wait for
    // the next pass. Otherwise flowing liquid could keep one pass going without end.
    int32_t n = level->tickListCount;
    for (int32_t i = 0; i < n; i++) {
        // Copied out because an append, here or inside an update, can move the list.
        ScheduledTick tick = level->tickList[i];
        if (tick.delay > 0) {
            tick.delay--;
            appendTick(level, tick);
            continue;
        }
        if (!inside(level, tick.x, tick.y, tick.z)) continue;
        int id = level->blocks[indexOf(level, tick.x, tick.y, tick.z)];
        // A tick belongs to the id it was scheduled for. If the block has changed since, the tick
        // is dropped.
        if (id == 0 || id != tick.id) continue;
        const BlockType* type = blockTypes[id];
        if (type && type->update) type->update(type, level, tick.x, tick.y, tick.z);
    }
    // Drop the visited entries; a full list may have lost re-appended ones.
    int32_t rest = level->tickListCount - n;
    // With delays 0, 2, 0 the first and third entries fire and the middle one is appended with
    // delay 1. The move then brings it to the front, ahead of ticks added by the third.
    if (rest > 0) memmove(level->tickList, level->tickList + n, (size_t)rest * sizeof(ScheduledTick));
    level->tickListCount = rest > 0 ? rest : 0;
}

void Level_tick(Level* level)
{
    level->tickCount = (int32_t)((uint32_t)level->tickCount + 1u);  // a count read from a file may sit at the limit
    if (level->tickCount % 5 == 0) Level_runScheduledTicks(level);

    // One random pick per 200 blocks, with the remainder carried over. A 256x256x64 level has
    // 4194304 blocks: 20971 picks and 104 left, so the next tick makes 20972 and leaves 8.
    int64_t budget = (int64_t)level->width * level->height * level->depth + level->unprocessed;
    level->unprocessed = (int32_t)(budget % 200);
    int64_t count = budget / 200;
    int bx = bitsFor(level->width);
    int bz = bitsFor(level->height);
    int xMask = level->width - 1, yMask = level->depth - 1, zMask = level->height - 1;
    uint32_t rand = (uint32_t)level->randValue;
    for (int64_t i = 0; i < count; i++) {
        rand = rand * 3u + 1013904223u;
        int32_t v = (int32_t)rand >> 2;
        // One draw gives all three coordinates: the lowest bits x, the next z, the rest y. A mask
        // of size - 1 never gives more than size - 1, so the index stays in range even for
        // negative draws; sizes that are powers of two let the mask pass each coordinate.
        int x = v & xMask;
        int y = shiftRight(v, bx + bz) & yMask;
        int z = shiftRight(v, bx) & zMask;
        const BlockType* type = blockTypes[level->blocks[indexOf(level, x, y, z)]];
        if (type && type->tickRandomly && type->update) {
            // Stored first so the hook sees the current value. The local copy is written back
            // after the loop, so a change the hook makes to randValue does not last.
            level->randValue = (int32_t)rand;
            type->update(type, level, x, y, z);
        }
    }
    level->randValue = (int32_t)rand;
}

// The light depth of one column: the highest light-blocking y above 0, else 0.
static int columnLightDepth(const Level* level, int column)
{
    const int plane = level->width * level->height;
    int y = level->depth - 1;
    const uint8_t* cell = level->blocks + column + (size_t)y * plane;
    // Layer 0 is not tested, because a blocker there and no blocker at all both give 0.
    for (; y > 0; y--, cell -= plane) {
        const BlockType* type = blockTypes[*cell];
        if (type && type->blocksLight && type->blocksLight(type)) break;
    }
    return y;
}

static void storeLightDepth(Level* level, int x, int z, int y)
{
    int column = z * level->width + x;
    int old = level->lightDepths[column];
    level->lightDepths[column] = y;
    // The range handed over holds the blocks whose light flipped, with hi itself excluded: going
    // from 10 to 14 darkens y = 10 to 13.
    if (y != old && level->renderer && level->renderer->lightColumnChanged) {
        int lo = old < y ? old : y;
        int hi = old < y ? y : old;
        level->renderer->lightColumnChanged(level->renderer->renderer, x, z, lo, hi);
    }
}

// The rectangle is not clipped, so it must lie inside the level. Both ways of scanning store the
// same depths; the small one serves single-block edits, where a table of all ids would cost more
// than it saves.
void Level_calcLightDepths(Level* level, int x0, int z0, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    if (w * h < 64) {
        for (int x = x0; x < x0 + w; x++)
            for (int z = z0; z < z0 + h; z++)
                storeLightDepth(level, x, z, columnLightDepth(level, z * level->width + x));
        return;
    }
    // Many columns: scan layer by layer from the top, row by row, so the block
    // array is read in order, and stop once every column has found its blocker.
    bool blocks[256];
    // Asks each type once, so the inner loop needs a table lookup instead of a hook call per
    // block.
    for (int id = 0; id < 256; id++) {
        const BlockType* type = blockTypes[id];
        blocks[id] = type && type->blocksLight && type->blocksLight(type);
    }
    int32_t* found = (int32_t*)malloc(sizeof(int32_t) * (size_t)w * h);
    // Without the scratch array the columns are scanned one by one, which is slower but gives the
    // same result.
    if (!found) {
        for (int x = x0; x < x0 + w; x++)
            for (int z = z0; z < z0 + h; z++)
                storeLightDepth(level, x, z, columnLightDepth(level, z * level->width + x));
        return;
    }
    // Marks a column still open; 0 would not do as well, since it is also a valid light depth.
    for (int i = 0; i < w * h; i++) found[i] = -1;
    const size_t plane = (size_t)level->width * level->height;
    int64_t open = (int64_t)w * h;
    for (int y = level->depth - 1; y > 0 && open > 0; y--) {
        const uint8_t* layer = level->blocks + (size_t)y * plane;
        for (int z = 0; z < h; z++) {
            const uint8_t* row = layer + (size_t)(z0 + z) * level->width + x0;
            int32_t* out = found + (size_t)z * w;
            for (int x = 0; x < w; x++) {
                // Layers come from the top down, so the first blocker met is the highest and later
                // ones must not replace it.
                if (out[x] < 0 && blocks[row[x]]) {
                    out[x] = y;
                    open--;
                }
            }
        }
    }
    // Columns in x-major order, as the renderer is told of them.
    for (int x = 0; x < w; x++)
        for (int z = 0; z < h; z++) {
            int y = found[(size_t)z * w + x];
            storeLightDepth(level, x0 + x, z0 + z, y < 0 ? 0 : y);
        }
    free(found);
}

void Level_findSpawn(Level* level)
{
    // A generator of its own, so the search doesn't advance the level's random sequence.
    Random random;
    Random_initFromTime(&random, Platform_seedTime());
    Level_findSpawnWith(level, &random);
}

void Level_findSpawnWith(Level* level, Random* random)
{
    int x = 0, y = 0, z = 0;
    for (int i = 0; i < 10000; i++) {
        // Keeps to the middle half of the level: a width of 256 gives x from 64 to 191.
        x = Random_nextInt(random, level->width / 2) + level->width / 4;
        z = Random_nextInt(random, level->height / 2) + level->height / 4;
        if (i == 9999) {
            // The last try takes its column untested and puts the spawn far below the level, so
            // the search always ends.
            y = -100;
            break;
        }
        y = 1;
        for (int yy = level->depth - 1; yy >= 0; yy--) {
            if (isGround(level->blocks[indexOf(level, x, yy, z)])) {
                // Leaves one free layer between the ground block and the spawn y: ground at 40
                // gives 42.
                y = yy + 2;
                break;
            }
        }
        // With a water level of 32, ground at y = 31 gives 33 and is accepted, while ground at 30
        // gives 32 and leads to another draw.
        if ((float)y > (float)level->waterLevel) break;
    }
    level->xSpawn = x;
    level->ySpawn = y;
    level->zSpawn = z;
}
