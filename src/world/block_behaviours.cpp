// Block behaviours that only touch the level: grass spreading and decaying,
// plants surviving, saplings growing, liquids flowing (and stopping near a
// sponge), sand and gravel falling, the sponge, slabs stacking into one block.
#include "world/block_behaviours.h"

#include <initializer_list>

#include "world/block.h"
#include "world/level.h"

static bool isLiquid(int id)
{
    const BlockType* t = Block_type(id);
    return t && t->liquidType != LIQUID_NONE;
}

// A liquid of the other kind: water touching lava or lava touching water.
static bool isOtherLiquid(const BlockType* type, int id)
{
    const BlockType* t = Block_type(id);
    return id != BLOCK_AIR && t && t->liquidType != LIQUID_NONE && t->liquidType != type->liquidType;
}

static bool onSoil(const Level* level, int x, int y, int z)
{
    int below = Level_getTile(level, x, y - 1, z);
    return below == BLOCK_DIRT || below == BLOCK_GRASS;
}

// ---- Plants ----

void Grass_update(const BlockType*, Level* level, int x, int y, int z)
{
    Random* r = &level->random;
    if (Random_nextInt(r, 4) != 0) return;
    if (!Level_isLit(level, x, y, z)) {
        Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_DIRT);
        return;
    }
    for (int i = 0; i < 4; i++) {
        // Drawn in this order: the spread pattern a seed gives depends on it.
        int xx = x + Random_nextInt(r, 3) - 1;
        int yy = y + Random_nextInt(r, 5) - 3;
        int zz = z + Random_nextInt(r, 3) - 1;
        if (Level_getTile(level, xx, yy, zz) == BLOCK_DIRT && Level_isLit(level, xx, yy, zz))
            Level_setTileNotifyAllOffline(level, xx, yy, zz, BLOCK_GRASS);
    }
}

void Flower_update(const BlockType*, Level* level, int x, int y, int z)
{
    if (level->growTrees) return;
    if (!Level_isLit(level, x, y, z) || !onSoil(level, x, y, z))
        Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_AIR);
}

void Mushroom_update(const BlockType*, Level* level, int x, int y, int z)
{
    int below = Level_getTile(level, x, y - 1, z);
    bool rock = below == BLOCK_STONE || below == BLOCK_GRAVEL || below == BLOCK_RUBBLE;
    if (Level_isLit(level, x, y, z) || !rock) Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_AIR);
}

void Sapling_update(const BlockType*, Level* level, int x, int y, int z)
{
    if (!Level_isLit(level, x, y, z) || !onSoil(level, x, y, z)) {
        Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_AIR);
        return;
    }
    if (Random_nextInt(&level->random, 5) != 0) return;
    // The sapling's own cell must be free for the room check.
    Level_setTileNotifyNone(level, x, y, z, BLOCK_AIR);
    if (!Level_growTree(level, x, y, z)) Level_setTileNotifyNone(level, x, y, z, BLOCK_SAPLING);
}

// ---- Liquids ----

bool Sponge_isNear(const Level* level, int x, int y, int z)
{
    for (int xx = x - 2; xx <= x + 2; xx++)
        for (int yy = y - 2; yy <= y + 2; yy++)
            for (int zz = z - 2; zz <= z + 2; zz++)
                if (Level_getTile(level, xx, yy, zz) == BLOCK_SPONGE) return true;
    return false;
}

bool Liquid_flowInto(const BlockType* type, Level* level, int x, int y, int z)
{
    int moving = (int)type->movingId;
    // The cheap test first: most neighbours of flowing water are water already.
    if (Level_getTile(level, x, y, z) != BLOCK_AIR) return false;
    if (type->liquidType == LIQUID_WATER && Sponge_isNear(level, x, y, z)) return false;
    if (!Level_setTileNotifyAllOffline(level, x, y, z, moving)) return false;
    Level_scheduleTick(level, x, y, z, moving);
    return true;
}

// Water falls any depth in one update; lava one block, then waits for its
// next tick. Then water (or lava that did not fall) spreads to the four sides;
// a liquid that went nowhere turns still.
void Liquid_update(const BlockType* type, Level* level, int x, int y, int z)
{
    const bool water = type->liquidType == LIQUID_WATER;
    const int moving = (int)type->movingId;
    bool flowed = false;
    while (Level_getTile(level, x, y - 1, z) == BLOCK_AIR) {
        if (water && Sponge_isNear(level, x, y - 1, z)) break;
        if (!Level_setTileNotifyAllOffline(level, x, y - 1, z, moving)) break;
        if (!water) {
            Level_scheduleTick(level, x, y, z, moving);
            return;
        }
        flowed = true;
        y--;
    }
    if (water || !flowed) {
        flowed |= Liquid_flowInto(type, level, x - 1, y, z);
        flowed |= Liquid_flowInto(type, level, x + 1, y, z);
        flowed |= Liquid_flowInto(type, level, x, y, z - 1);
        flowed |= Liquid_flowInto(type, level, x, y, z + 1);
        if (!flowed) {
            Level_setTileNotifyNone(level, x, y, z, (int)type->stillId);
            return;
        }
    }
    Level_scheduleTick(level, x, y, z, moving);
}

void Liquid_neighbourChangedMoving(const BlockType* type, Level* level, int x, int y, int z, int changedId)
{
    if (isOtherLiquid(type, changedId)) {
        Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_STONE);
        return;
    }
    // Fires only while the block still has that id: in effect a re-tick when a
    // neighbour becomes the same liquid.
    Level_scheduleTick(level, x, y, z, changedId);
}

void Liquid_neighbourChangedStill(const BlockType* type, Level* level, int x, int y, int z, int changedId)
{
    bool sideOpen = Level_getTile(level, x - 1, y, z) == BLOCK_AIR || Level_getTile(level, x + 1, y, z) == BLOCK_AIR ||
                    Level_getTile(level, x, y, z - 1) == BLOCK_AIR || Level_getTile(level, x, y, z + 1) == BLOCK_AIR;
    bool belowOpen = Level_getTile(level, x, y - 1, z) == BLOCK_AIR;
    if (isOtherLiquid(type, changedId)) {
        Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_STONE);
        return;
    }
    if (!belowOpen && !sideOpen) return;
    Level_setTileNotifyNone(level, x, y, z, (int)type->movingId);
    Level_scheduleTick(level, x, y, z, (int)type->movingId);
}

void Liquid_onPlacedByPlayer(const BlockType* type, Level* level, int x, int y, int z)
{
    Level_scheduleTick(level, x, y, z, (int)type->movingId);
}

// ---- Sand and gravel ----

void FallingBlock_fall(Level* level, int x, int y, int z)
{
    int t = y;
    for (;;) {
        if (t <= 0) break;
        int below = Level_getTile(level, x, t - 1, z);
        // A non-air id without a type stops the fall like a solid block.
        if (below != BLOCK_AIR && !isLiquid(below)) break;
        t--;
    }
    if (t == y) return;
    // The liquid the block lands in is destroyed.
    if (isLiquid(Level_getTile(level, x, t, z))) Level_setTileNotifyNone(level, x, t, z, BLOCK_AIR);
    Level_swapTiles(level, x, y, z, x, t, z);
}

static void fallOnNeighbourChange(const BlockType*, Level* level, int x, int y, int z, int)
{
    FallingBlock_fall(level, x, y, z);
}

static void fallOnPlaced(const BlockType*, Level* level, int x, int y, int z)
{
    FallingBlock_fall(level, x, y, z);
}

// ---- Sponge and slabs ----

void Sponge_onAdded(const BlockType*, Level* level, int x, int y, int z)
{
    if (level->networkMode) return;
    for (int xx = x - 2; xx <= x + 2; xx++)
        for (int yy = y - 2; yy <= y + 2; yy++)
            for (int zz = z - 2; zz <= z + 2; zz++) {
                int id = Level_getTile(level, xx, yy, zz);
                if (id == BLOCK_WATER || id == BLOCK_STILL_WATER)
                    Level_setTileNotifyBlockOffline(level, xx, yy, zz, BLOCK_AIR);
            }
}

// The sponge is already gone: the water around it is told, and flows back.
void Sponge_onRemoved(const BlockType*, Level* level, int x, int y, int z)
{
    for (int xx = x - 2; xx <= x + 2; xx++)
        for (int yy = y - 2; yy <= y + 2; yy++)
            for (int zz = z - 2; zz <= z + 2; zz++)
                Level_updateNeighboursAt(level, xx, yy, zz, Level_getTile(level, xx, yy, zz));
}

void Slab_onAdded(const BlockType*, Level* level, int x, int y, int z)
{
    if (Level_getTile(level, x, y - 1, z) != BLOCK_SLAB) return;
    Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_AIR);
    Level_setTileNotifyAllOffline(level, x, y - 1, z, BLOCK_DOUBLE_SLAB);
}

void Block_installBehaviours()
{
    blockTypes[BLOCK_GRASS]->update = Grass_update;
    blockTypes[BLOCK_SAPLING]->update = Sapling_update;
    blockTypes[BLOCK_FLOWER_1]->update = Flower_update;
    blockTypes[BLOCK_FLOWER_2]->update = Flower_update;
    blockTypes[BLOCK_MUSHROOM_1]->update = Mushroom_update;
    blockTypes[BLOCK_MUSHROOM_2]->update = Mushroom_update;
    for (int id : {BLOCK_WATER, BLOCK_STILL_WATER, BLOCK_LAVA, BLOCK_STILL_LAVA}) {
        BlockType* liquid = blockTypes[id];
        liquid->update = Liquid_update;
        liquid->onPlacedByPlayer = Liquid_onPlacedByPlayer;
        liquid->neighbourChanged =
            (int)liquid->movingId == id ? Liquid_neighbourChangedMoving : Liquid_neighbourChangedStill;
    }
    for (int id : {BLOCK_SAND, BLOCK_GRAVEL}) {
        blockTypes[id]->neighbourChanged = fallOnNeighbourChange;
        blockTypes[id]->onPlacedByPlayer = fallOnPlaced;
    }
    blockTypes[BLOCK_SPONGE]->onAdded = Sponge_onAdded;
    blockTypes[BLOCK_SPONGE]->onRemoved = Sponge_onRemoved;
    blockTypes[BLOCK_SLAB]->onAdded = Slab_onAdded;
    blockTypes[BLOCK_DOUBLE_SLAB]->onAdded = Slab_onAdded;
}
