// The block type table: every block's data and its plain data hooks
// (textures per face, opacity, light, collision box, drop count).
#include "world/block.h"

#include <cstddef>

#include "platform/clock.h"
#include "world/block_behaviours.h"

// Builds the block type table and supplies the hooks that answer per-type questions about texture,
// opacity, collision and drops. BlockTypes_init must run before blockTypes is read: it has define
// fill a record with cube defaults and publish it, then overrides whatever differs for that block.
// Block_installBehaviours comes last, on top of the finished records. Drop counts and step sounds
// draw from one random generator, seeded on first use.
BlockType* blockTypes[BLOCK_TABLE_SIZE];

// Indexed by face, as is faceShades. Opposite faces sit next to each other, so face ^ 1 gives the
// opposite one: 2 is -z and 3 is +z.
const int faceOffsets[6][3] = {{0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
const float faceShades[6] = {0.5f, 1.0f, 0.8f, 0.8f, 0.6f, 0.6f};

// A row's position is the number passed to StepSound_getVolume and StepSound_getPitch, so
// reordering rows changes which blocks make which sound. Row 0 has zero volume and pitch.
const StepSound stepSounds[STEP_SOUND_COUNT] = {
    {"-", 0.0f, 0.0f},     {"grass", 0.6f, 1.0f}, {"grass", 0.7f, 1.2f}, {"gravel", 1.0f, 1.0f},
    {"stone", 1.0f, 1.0f}, {"stone", 1.0f, 2.0f}, {"wood", 1.0f, 1.0f},
};

// Raw block ids in a deliberate, non-numeric order. Of the ids 1 to 49, 2, 7 to 11 and 43 are
// absent; 8 to 11 are the liquids.
const uint8_t selectableBlocks[SELECTABLE_BLOCK_COUNT] = {
    1,  4,  45, 3,  5,  17, 18, 20, 44, 48, 6,  37, 38, 39, 40, 12, 13, 19, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 16, 15, 14, 42, 41, 47, 46, 49,
};

// Indexed by id and static, so the pointers in blockTypes stay valid for the whole run.
static BlockType records[BLOCK_COUNT];
static bool tableBuilt;

static Random blockRandom;
static bool blockRandomSeeded;

Random* Block_random()
{
    // Seeding waits for the first request, so callers need no set-up step, and happens once so
    // that later calls continue the same sequence.
    if (!blockRandomSeeded) {
        Random_initFromTime(&blockRandom, Platform_seedTime());
        blockRandomSeeded = true;
    }
    return &blockRandom;
}

float StepSound_getVolume(int row)
{
    float f = Random_nextFloat(Block_random());
    // For a row volume of 1, f = 0 gives 0.5 and f = 0.5 gives 1 / 1.2 * 0.5, about 0.42, so
    // repeated steps vary in loudness.
    return stepSounds[row].volume / (f * 0.4f + 1.0f) * 0.5f;
}

float StepSound_getPitch(int row)
{
    float f = Random_nextFloat(Block_random());
    // For a row pitch of 1, f = 0 gives about 1.11 and f = 0.5 gives 1.0.
    return stepSounds[row].pitch / (f * 0.2f + 0.9f);
}

// Tells what is dropped, while the type's getDropCount hook tells how many. A double slab, for
// instance, yields a slab here and keeps the default count of one. An id without a case drops
// itself.
int Block_getDroppedId(int id)
{
    switch (id) {
    case BLOCK_STONE:
    case BLOCK_HARD_CUBE: return BLOCK_RUBBLE;
    case BLOCK_GRASS: return BLOCK_DIRT;
    case BLOCK_LEAVES: return BLOCK_SAPLING;
    case BLOCK_LOG: return BLOCK_WOOD;
    case BLOCK_ORE_3: return BLOCK_SLAB;
    case BLOCK_ORE_1: return BLOCK_METAL_1;
    case BLOCK_ORE_2: return BLOCK_METAL_2;
    case BLOCK_DOUBLE_SLAB:
    case BLOCK_SLAB: return BLOCK_SLAB;
    default: return id;
    }
}

// --- data hooks ---

int Block_defaultTexture(const BlockType* type, int)
{
    return (int)type->textureId;
}

// Top, bottom and side tiles for the blocks that differ per face.
static int faceTile(int face, int top, int bottom, int side)
{
    if (face == FACE_TOP) return top;
    if (face == FACE_BOTTOM) return bottom;
    return side;
}
static int grassTexture(const BlockType*, int face)
{
    return faceTile(face, 0, 2, 3);
}
static int logTexture(const BlockType*, int face)
{
    return faceTile(face, 21, 21, 20);
}
static int metal1Texture(const BlockType*, int face)
{
    return faceTile(face, 24, 56, 40);
}
static int metal2Texture(const BlockType*, int face)
{
    return faceTile(face, 23, 55, 39);
}
static int slabTexture(const BlockType*, int face)
{
    return faceTile(face, 6, 6, 5);
}
static int tntTexture(const BlockType*, int face)
{
    return faceTile(face, 9, 10, 8);
}
static int decor2Texture(const BlockType*, int face)
{
    return faceTile(face, 4, 4, 35);
}

static bool yes(const BlockType*)
{
    return true;
}
static bool no(const BlockType*)
{
    return false;
}
// Only the double slab hides its neighbours' faces.
static bool slabIsOpaque(const BlockType* type)
{
    // Both slab types share this hook and are told apart by record address, so it must be given
    // the table's own record; a copy would count as not opaque.
    return type == &records[BLOCK_DOUBLE_SLAB];
}

bool Block_defaultGetAABB(const BlockType* type, int x, int y, int z, AABB* out)
{
    // A null out asks just whether the block has a box. Otherwise the type's bounds are shifted to
    // the block's position: a slab at y = 10 spans 10 to 10.5.
    if (out) {
        out->x0 = (float)x + type->x0;
        out->y0 = (float)y + type->y0;
        out->z0 = (float)z + type->z0;
        out->x1 = (float)x + type->x1;
        out->y1 = (float)y + type->y1;
        out->z1 = (float)z + type->z1;
    }
    return true;
}
static bool noAABB(const BlockType*, int, int, int, AABB*)
{
    // The out box is left untouched, so callers must test the result before reading it.
    return false;
}

static int dropOne(const BlockType*)
{
    return 1;
}
static int dropNone(const BlockType*)
{
    return 0;
}
static int dropOre(const BlockType*)
{
    // A draw of 0, 1 or 2 gives one to three items; dropLog starts from 3 and gives three to five
    // in the same way.
    return 1 + Random_nextInt(Block_random(), 3);
}
static int dropLog(const BlockType*)
{
    return 3 + Random_nextInt(Block_random(), 3);
}
static int dropLeaves(const BlockType*)
{
    // One outcome in ten drops an item, which Block_getDroppedId makes a sapling.
    return Random_nextInt(Block_random(), 10) == 0 ? 1 : 0;
}

// --- the table ---

// What sets one block type apart; everything else starts as a full opaque
// cube that drops itself.
struct BlockTraits {
    // Has no default, so each define call should name it. Designated initialisers must follow the
    // order of these fields, which matters when adding one.
    int texture;
    int liquid = LIQUID_NONE;
    int sound = STEP_NONE;
    int hardness = 0;
    bool tickRandomly = false;
    bool explodable = false;
    float gravity = 1.0f;  // of its breaking particles
};

static BlockType* define(int id, const BlockTraits& traits)
{
    // The whole record is reset first, which also clears hooks set earlier. Overrides therefore
    // have to follow define.
    BlockType* b = &records[id];
    *b = BlockType{};
    b->id = (uint32_t)id;
    b->textureId = (uint32_t)traits.texture;
    b->liquidType = (uint32_t)traits.liquid;
    b->stepSound = (uint32_t)traits.sound;
    b->particleGravity = traits.gravity;
    b->hardness = (uint32_t)traits.hardness;
    b->tickRandomly = traits.tickRandomly ? 1 : 0;
    b->explodable = traits.explodable ? 1 : 0;
    b->x0 = 0.0f;
    b->y0 = 0.0f;
    b->z0 = 0.0f;
    b->x1 = 1.0f;
    b->y1 = 1.0f;
    b->z1 = 1.0f;
    // These hooks describe a solid cube with one tile on every face and a single drop; callers
    // replace the ones that differ through the returned pointer.
    b->getTexture = Block_defaultTexture;
    b->isOpaque = yes;
    b->blocksLight = yes;
    b->getAABB = Block_defaultGetAABB;
    b->getDropCount = dropOne;
    blockTypes[id] = b;
    return b;
}

static void setBounds(BlockType* b, float x0, float y0, float z0, float x1, float y1, float z1)
{
    b->x0 = x0;
    b->y0 = y0;
    b->z0 = z0;
    b->x1 = x1;
    b->y1 = y1;
    b->z1 = z1;
}

// Plants: see-through, no collision, no light blocking.
static void makePlant(BlockType* b, float x0, float y1, float x1)
{
    // The x range doubles as the z range, giving a square footprint: the sapling spans 0.1 to 0.9
    // both ways and is 0.8 high. The bounds stay in the record although noAABB reports no
    // collision box.
    setBounds(b, x0, 0.0f, x0, x1, y1, x1);
    b->isOpaque = no;
    b->blocksLight = no;
    b->getAABB = noAABB;
}

// Called once for the moving and once for the still form of a liquid. Both calls pass the same
// movingId and stillId, so either record leads to its counterpart; the random tick flag is set for
// the moving form and clear for the still one.
static void makeLiquid(int id, int texture, int liquid, int tickRandomly, int movingId, int stillId, int tickDelay,
                       int layer)
{
    BlockType* b = define(id, {.texture = texture,
                               .liquid = liquid,
                               .hardness = 2000,
                               .tickRandomly = tickRandomly != 0,
                               .explodable = true});
    // Computed in single precision, as the bounds are stored.
    float inset = 0.01f;
    float drop = 0.1f;
    // The inset shifts every bound the same way, so the box keeps its size of 1: x and z run from
    // about 0.01 to 1.01, and y, lowered by drop, from about -0.09 to 0.91.
    setBounds(b, 0.0f + inset, 0.0f - drop + inset, 0.0f + inset, 1.0f + inset, 1.0f - drop + inset, 1.0f + inset);
    b->movingId = (uint32_t)movingId;
    b->stillId = (uint32_t)stillId;
    b->tickDelay = (uint32_t)tickDelay;
    b->renderLayer = (uint32_t)layer;
    // Liquids do not hide neighbouring faces, yet blocksLight keeps the default yes from define,
    // unlike plants, leaves and glass.
    b->isOpaque = no;
    b->getAABB = noAABB;
    b->getDropCount = dropNone;
}

void BlockTypes_init()
{
    // A second call returns at once; rebuilding would reset the records and lose the installed
    // behaviours.
    if (tableBuilt) return;
    tableBuilt = true;
    // Ids that get no define call below keep a null entry, so code looking up an arbitrary id has
    // to check for null.
    for (int i = 0; i < BLOCK_TABLE_SIZE; i++) blockTypes[i] = nullptr;

    define(BLOCK_STONE, {.texture = 1, .sound = STEP_STONE, .hardness = 20});
    // The texture number still goes into textureId, while the hook picks the tile per face: 0 on
    // top, 2 below and 3 on the sides.
    define(BLOCK_GRASS, {.texture = 3, .sound = STEP_GRASS, .hardness = 12, .tickRandomly = true, .explodable = true})
        ->getTexture = grassTexture;
    define(BLOCK_DIRT, {.texture = 2, .sound = STEP_GRASS, .hardness = 10, .explodable = true});
    define(BLOCK_RUBBLE, {.texture = 16, .sound = STEP_STONE, .hardness = 30});
    define(BLOCK_WOOD, {.texture = 4, .sound = STEP_WOOD, .hardness = 30, .explodable = true});
    makePlant(define(BLOCK_SAPLING, {.texture = 15, .tickRandomly = true, .explodable = true}), 0.1f, 0.8f, 0.9f);
    define(BLOCK_BASE_ROCK, {.texture = 17, .sound = STEP_STONE, .hardness = 19980});
    makeLiquid(BLOCK_WATER, 14, LIQUID_WATER, 1, 8, 9, 0, 1);
    makeLiquid(BLOCK_STILL_WATER, 14, LIQUID_WATER, 0, 8, 9, 0, 1);
    makeLiquid(BLOCK_LAVA, 30, LIQUID_LAVA, 1, 10, 11, 5, 0);
    makeLiquid(BLOCK_STILL_LAVA, 30, LIQUID_LAVA, 0, 10, 11, 5, 0);
    define(BLOCK_SAND, {.texture = 18, .sound = STEP_GRAVEL, .hardness = 10, .explodable = true});
    define(BLOCK_GRAVEL, {.texture = 19, .sound = STEP_GRAVEL, .hardness = 12, .explodable = true});
    define(BLOCK_ORE_1, {.texture = 32, .sound = STEP_STONE, .hardness = 60})->getDropCount = dropOre;
    define(BLOCK_ORE_2, {.texture = 33, .sound = STEP_STONE, .hardness = 60})->getDropCount = dropOre;
    define(BLOCK_ORE_3, {.texture = 34, .sound = STEP_STONE, .hardness = 60})->getDropCount = dropOre;
    BlockType* log = define(BLOCK_LOG, {.texture = 20, .sound = STEP_WOOD, .hardness = 50, .explodable = true});
    log->getTexture = logTexture;
    log->getDropCount = dropLog;
    BlockType* leaves =
        define(BLOCK_LEAVES, {.texture = 22, .sound = STEP_GRASS, .hardness = 4, .explodable = true, .gravity = 0.4f});
    // Light and the faces behind show through, but the default collision box stays, so leaves are
    // solid where plants are not. Glass below is set up the same way.
    leaves->isOpaque = no;
    leaves->blocksLight = no;
    leaves->getDropCount = dropLeaves;
    define(BLOCK_SPONGE, {.texture = 48, .sound = STEP_CLOTH, .hardness = 12, .explodable = true, .gravity = 0.9f});
    BlockType* glass = define(BLOCK_GLASS, {.texture = 49, .sound = STEP_METAL, .hardness = 6, .explodable = true});
    glass->isOpaque = no;
    glass->blocksLight = no;
    // Tiles run in step with the ids, so an id of 21 would use tile 64.
    for (int id = BLOCK_COLOURED_FIRST; id <= BLOCK_COLOURED_LAST; id++)
        define(id, {.texture = id + 43, .sound = STEP_CLOTH, .hardness = 16, .explodable = true});
    makePlant(define(BLOCK_FLOWER_1, {.texture = 13, .tickRandomly = true, .explodable = true}), 0.3f, 0.6f, 0.7f);
    makePlant(define(BLOCK_FLOWER_2, {.texture = 12, .tickRandomly = true, .explodable = true}), 0.3f, 0.6f, 0.7f);
    makePlant(define(BLOCK_MUSHROOM_1, {.texture = 29, .tickRandomly = true, .explodable = true}), 0.3f, 0.4f, 0.7f);
    makePlant(define(BLOCK_MUSHROOM_2, {.texture = 28, .tickRandomly = true, .explodable = true}), 0.3f, 0.4f, 0.7f);
    define(BLOCK_METAL_1, {.texture = 40, .sound = STEP_METAL, .hardness = 60})->getTexture = metal1Texture;
    define(BLOCK_METAL_2, {.texture = 39, .sound = STEP_METAL, .hardness = 100})->getTexture = metal2Texture;
    BlockType* doubleSlab = define(BLOCK_DOUBLE_SLAB, {.texture = 5, .sound = STEP_STONE, .hardness = 40});
    doubleSlab->getTexture = slabTexture;
    doubleSlab->isOpaque = slabIsOpaque;
    BlockType* slab = define(BLOCK_SLAB, {.texture = 5, .sound = STEP_STONE, .hardness = 40});
    slab->getTexture = slabTexture;
    slab->isOpaque = slabIsOpaque;
    // Half height, which the default getAABB hook picks up from the bounds without a hook of its
    // own.
    setBounds(slab, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1.0f);
    define(BLOCK_DECOR_1, {.texture = 7, .sound = STEP_STONE, .hardness = 40});
    // Hardness is not named and so stays at the default 0.
    BlockType* tnt = define(BLOCK_TNT, {.texture = 8, .sound = STEP_CLOTH, .explodable = true});
    tnt->getTexture = tntTexture;
    tnt->getDropCount = dropNone;
    BlockType* decor2 = define(BLOCK_DECOR_2, {.texture = 35, .sound = STEP_WOOD, .hardness = 30, .explodable = true});
    decor2->getTexture = decor2Texture;
    decor2->getDropCount = dropNone;
    define(BLOCK_DECOR_3, {.texture = 36, .sound = STEP_STONE, .hardness = 20});
    define(BLOCK_HARD_CUBE, {.texture = 37, .sound = STEP_STONE, .hardness = 200});

    // Has to come after the last define, since define resets a record together with its hooks.
    Block_installBehaviours();
}
