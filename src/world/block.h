// The block type table: one record of data and behaviour hooks per block id
// (1..49), the step sounds, drop rules and the selectable block list.
#pragma once
#include <cstdint>

#include "base/random.h"
#include "world/aabb.h"

struct Level;

enum {
    BLOCK_AIR = 0,
    BLOCK_STONE = 1,
    BLOCK_GRASS = 2,
    BLOCK_DIRT = 3,
    BLOCK_RUBBLE = 4,
    BLOCK_WOOD = 5,
    BLOCK_SAPLING = 6,
    BLOCK_BASE_ROCK = 7,
    BLOCK_WATER = 8,
    BLOCK_STILL_WATER = 9,
    BLOCK_LAVA = 10,
    BLOCK_STILL_LAVA = 11,
    BLOCK_SAND = 12,
    BLOCK_GRAVEL = 13,
    BLOCK_ORE_1 = 14,
    BLOCK_ORE_2 = 15,
    BLOCK_ORE_3 = 16,
    BLOCK_LOG = 17,
    BLOCK_LEAVES = 18,
    BLOCK_SPONGE = 19,
    BLOCK_GLASS = 20,
    BLOCK_COLOURED_FIRST = 21,
    BLOCK_COLOURED_LAST = 36,
    BLOCK_FLOWER_1 = 37,
    BLOCK_FLOWER_2 = 38,
    BLOCK_MUSHROOM_1 = 39,
    BLOCK_MUSHROOM_2 = 40,
    BLOCK_METAL_1 = 41,
    BLOCK_METAL_2 = 42,
    BLOCK_DOUBLE_SLAB = 43,
    BLOCK_SLAB = 44,
    BLOCK_DECOR_1 = 45,
    BLOCK_TNT = 46,
    BLOCK_DECOR_2 = 47,
    BLOCK_DECOR_3 = 48,
    BLOCK_HARD_CUBE = 49,
    BLOCK_COUNT = 50,  // ids 1..49 have a record
    BLOCK_TABLE_SIZE = 256,
};

// Face numbers used by every face-indexed hook.
enum {
    FACE_BOTTOM = 0,  // toward y-1
    FACE_TOP = 1,     // toward y+1
    FACE_NORTH = 2,   // toward z-1
    FACE_SOUTH = 3,   // toward z+1
    FACE_WEST = 4,    // toward x-1
    FACE_EAST = 5,    // toward x+1
};
extern const int faceOffsets[6][3];
extern const float faceShades[6];

enum { LIQUID_NONE = 0, LIQUID_WATER = 1, LIQUID_LAVA = 2 };

struct BlockType;

// Behaviour hooks; a null hook is skipped by the caller.
typedef int (*BlockGetTextureFn)(const BlockType* type, int face);
typedef void (*BlockUpdateFn)(const BlockType* type, Level* level, int x, int y, int z);
typedef bool (*BlockFlagFn)(const BlockType* type);
typedef bool (*BlockGetAABBFn)(const BlockType* type, int x, int y, int z, AABB* out);
typedef void (*BlockNeighbourChangedFn)(const BlockType* type, Level* level, int x, int y, int z, int changedId);
typedef void (*BlockAtFn)(const BlockType* type, Level* level, int x, int y, int z);
typedef int (*BlockGetDropCountFn)(const BlockType* type);

struct BlockType {
    uint32_t id;
    uint32_t textureId;          // terrain atlas tile, row*16 + column
    uint32_t liquidType;         // LIQUID_*
    uint32_t stepSound;          // row of stepSounds
    uint32_t movingId, stillId;  // liquids only
    uint32_t tickDelay;          // scheduled passes given to Level_scheduleTick
    float particleGravity;
    uint32_t hardness;  // breaks on the (hardness+1)-th digging tick
    uint8_t tickRandomly;
    uint8_t explodable;
    float x0, y0, z0, x1, y1, z1;  // bounds inside the unit cell
    BlockGetTextureFn getTexture;
    uint32_t renderLayer;  // 0 opaque pass, 1 translucent pass (the shapes live in mesh/block_shapes)
    BlockUpdateFn update;
    BlockFlagFn isOpaque;
    BlockFlagFn blocksLight;
    BlockGetAABBFn getAABB;
    BlockNeighbourChangedFn neighbourChanged;
    BlockAtFn onAdded;
    BlockAtFn onRemoved;
    BlockAtFn onPlacedByPlayer;
    BlockGetDropCountFn getDropCount;
};

// Indexed by block id; null for air and for ids 50..255. The records are
// writable so that later modules (behaviours, shapes) can plug their hooks in.
extern BlockType* blockTypes[BLOCK_TABLE_SIZE];

// Fills the table; safe to call more than once (later calls do nothing).
void BlockTypes_init();

// The record for an id, or null (air, ids without a block).
inline const BlockType* Block_type(int id)
{
    return (id > 0 && id < BLOCK_TABLE_SIZE) ? blockTypes[id] : nullptr;
}

// Rows of the step sound table.
enum {
    STEP_NONE = 0,
    STEP_GRASS = 1,
    STEP_CLOTH = 2,  // grass sounds, louder and higher (sponge, wool, TNT)
    STEP_GRAVEL = 3,
    STEP_STONE = 4,
    STEP_METAL = 5,  // stone sounds, higher (glass, metal)
    STEP_WOOD = 6,
};

// Step and break sounds.
struct StepSound {
    const char* name;  // "grass", "gravel", "stone", "wood", or "-" for none
    float volume;
    float pitch;
};
enum { STEP_SOUND_COUNT = 7 };
extern const StepSound stepSounds[STEP_SOUND_COUNT];
// Volume and pitch varied by one draw each from the shared block random.
float StepSound_getVolume(int row);
float StepSound_getPitch(int row);

// The shared block random (drops, drop positions, step sound variation, TNT
// fuse), seeded from the clock on first use.
Random* Block_random();

// The id of the item a broken block drops.
int Block_getDroppedId(int id);

// Blocks the player can choose, in inventory order.
enum { SELECTABLE_BLOCK_COUNT = 42 };
extern const uint8_t selectableBlocks[SELECTABLE_BLOCK_COUNT];

// Default data hooks, for modules that build on them.
int Block_defaultTexture(const BlockType* type, int face);
bool Block_defaultGetAABB(const BlockType* type, int x, int y, int z, AABB* out);
