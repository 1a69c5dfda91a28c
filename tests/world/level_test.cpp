// Level storage: out-of-range access, border water, hook order, light depths
// and their reports, network mode, scheduled and random ticks, spawn search.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "world/block.h"
#include "world/level.h"

namespace {

// Records what the level tells its renderer.
struct Recorder {
    // Tile, light and all events share one list, so a test can compare their order as well as
    // their text.
    std::vector<std::string> events;
    // The level keeps the address of this member, so a recorder must outlive the edits made after
    // it is attached.
    LevelListener listener;
};

// The r argument is the first field of the listener, which attach sets to the recorder; the other
// callbacks get at it the same way.
void onTile(void* r, int x, int y, int z)
{
    ((Recorder*)r)->events.push_back("tile " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
}
// The text gives the column as x,z and then the span, low end first: a stone placed at (3, 9, 2)
// in an open column logs "light 3,2 0..9".
void onLight(void* r, int x, int z, int y0, int y1)
{
    ((Recorder*)r)
        ->events.push_back("light " + std::to_string(x) + "," + std::to_string(z) + " " + std::to_string(y0) + ".." +
                           std::to_string(y1));
}
void onAll(void* r)
{
    ((Recorder*)r)->events.push_back("all");
}

void attach(Level* level, Recorder* rec)
{
    rec->listener = LevelListener{rec, onTile, onLight, onAll};
    level->renderer = &rec->listener;
}

// Test block types plugged into free ids; hooks log into one shared list.
std::vector<std::string> hookLog;

// The id is read back from the level while the hook runs, so the log shows whether the grid
// already holds the new block at that moment.
void logAdded(const BlockType* t, Level* l, int x, int y, int z)
{
    hookLog.push_back("added " + std::to_string(t->id) + " stored " + std::to_string(Level_getTile(l, x, y, z)));
}
void logRemoved(const BlockType* t, Level* l, int x, int y, int z)
{
    hookLog.push_back("removed " + std::to_string(t->id) + " stored " + std::to_string(Level_getTile(l, x, y, z)));
}
// The coordinates are those of the block being told, and changed is the id that was just stored
// next to it. With 61 placed at (5, 5, 5), the block at x = 4 logs "neighbour 4,5,5 61".
void logNeighbour(const BlockType* t, Level*, int x, int y, int z, int changed)
{
    hookLog.push_back("neighbour " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + " " +
                      std::to_string(changed));
}
// The tick count goes into the text so that a test can tell which pass ran the update.
void logUpdate(const BlockType* t, Level* l, int x, int y, int z)
{
    hookLog.push_back("update " + std::to_string(t->id) + " at " + std::to_string(x) + "," + std::to_string(y) + "," +
                      std::to_string(z) + " tick " + std::to_string(l->tickCount));
}

class LevelTest : public ::testing::Test {
protected:
    static constexpr int A = 60, B = 61;  // ids with no block of their own
    Level level{};
    BlockType typeA{}, typeB{};

    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        Level_init(&level, 16, 16, 16);
        Level_calcLightDepths(&level, 0, 0, 16, 16);
        // The log is a global and outlives a test, so entries of the previous test have to go
        // before the next one compares it.
        hookLog.clear();
        for (BlockType* t : {&typeA, &typeB}) {
            t->isOpaque = nullptr;
            t->blocksLight = nullptr;
            t->onAdded = logAdded;
            t->onRemoved = logRemoved;
            t->neighbourChanged = logNeighbour;
            t->update = logUpdate;
        }
        // The hooks print t->id, so it has to match the slot the type is plugged into.
        typeA.id = A;
        typeB.id = B;
        blockTypes[A] = &typeA;
        blockTypes[B] = &typeB;
    }
    void TearDown() override
    {
        // The table is global while typeA and typeB die with the fixture, so a slot left set would
        // point at a destroyed object in the next test.
        blockTypes[A] = nullptr;
        blockTypes[B] = nullptr;
        Level_destroy(&level);
    }
};

TEST_F(LevelTest, OutOfRangeReadsAsLitAirAndEditsNothing)
{
    // One step outside each of the six faces: valid coordinates run from 0 to 15 on every axis, so
    // -1 and 16 are the nearest misses.
    const int cases[][3] = {{-1, 0, 0}, {16, 0, 0}, {0, -1, 0}, {0, 16, 0}, {0, 0, -1}, {0, 0, 16}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2]);
        EXPECT_EQ(Level_getTile(&level, c[0], c[1], c[2]), 0);
        EXPECT_TRUE(Level_isLit(&level, c[0], c[1], c[2]));
        EXPECT_EQ(Level_getBrightness(&level, c[0], c[1], c[2]), 1.0f);
        EXPECT_FALSE(Level_isSolidTile(&level, c[0], c[1], c[2]));
        EXPECT_EQ(Level_setTileNotifyAllOffline(&level, c[0], c[1], c[2], BLOCK_STONE), 0);
        EXPECT_EQ(Level_setTileNotifyAll(&level, c[0], c[1], c[2], BLOCK_STONE), 0);
        EXPECT_EQ(Level_setTileNotifyNone(&level, c[0], c[1], c[2], BLOCK_STONE), 0);
    }
    EXPECT_EQ(Level_getHighestTile(&level, -1, 0), 0);
    EXPECT_EQ(Level_getHighestTile(&level, 0, 16), 0);
}

TEST_F(LevelTest, RemovingABlockOnTheBorderBelowSeaLevelLeavesWater)
{
    // The table below is worked out for a sea level of 8, which puts the band at y = 6 and 7, so
    // another value stops the test here.
    ASSERT_EQ(level.waterLevel, 8);
    struct Case {
        int x, y, z, left;
    } cases[] = {
        {0, 6, 5, 8}, {0, 7, 5, 8}, {15, 7, 3, 8}, {4, 6, 0, 8}, {4, 7, 15, 8},  // border, 6 <= y < 8
        {0, 8, 5, 0}, {0, 5, 5, 0},                                              // border, outside the band
        {5, 7, 5, 0},                                                            // inside
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        // Stone goes in first because storing 0 over air would be the same id and return 0.
        // Clearing the stone returns 1 even where water, and not air, is left behind.
        Level_setTileNotifyNone(&level, c.x, c.y, c.z, BLOCK_STONE);
        EXPECT_EQ(Level_setTileNotifyAllOffline(&level, c.x, c.y, c.z, 0), 1);
        EXPECT_EQ(Level_getTile(&level, c.x, c.y, c.z), c.left);
    }
}

TEST_F(LevelTest, SettingTheSameIdDoesNothing)
{
    // Level_setTileNotifyNone stores the id without running hooks, which is why the log can still
    // be expected empty at the end.
    Level_setTileNotifyNone(&level, 3, 3, 3, A);
    Recorder rec;
    attach(&level, &rec);
    EXPECT_EQ(Level_setTileNotifyAllOffline(&level, 3, 3, 3, A), 0);
    // 60 + 256 is 316, whose low byte is 60 again, so this counts as the id already stored.
    EXPECT_EQ(Level_setTileNotifyBlock(&level, 3, 3, 3, A + 256), 0);  // compared as a byte
    EXPECT_EQ(Level_setTileNotifyNone(&level, 3, 3, 3, A), 0);
    EXPECT_TRUE(hookLog.empty());
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(LevelTest, EditRunsHooksInOrderThenLightThenRendererThenNeighbours)
{
    // The scene is built without notifications and before the recorder is attached, so both logs
    // hold nothing but the edit under test.
    Level_setTileNotifyNone(&level, 5, 5, 5, A);
    // Neighbours on all six sides listen.
    for (int i = 0; i < 6; i++)
        Level_setTileNotifyNone(&level, 5 + faceOffsets[i][0], 5 + faceOffsets[i][1], 5 + faceOffsets[i][2], B);
    Recorder rec;
    attach(&level, &rec);
    EXPECT_EQ(Level_setTileNotifyAllOffline(&level, 5, 5, 5, B), 1);
    // The new id is stored when the old block's onRemoved runs.
    std::vector<std::string> expected = {
        "removed 60 stored 61", "added 61 stored 61", "neighbour 4,5,5 61", "neighbour 6,5,5 61",
        "neighbour 5,4,5 61",   "neighbour 5,6,5 61", "neighbour 5,5,4 61", "neighbour 5,5,6 61",
    };
    // The old type hears first, then the new one, then the neighbours in the order x - 1, x + 1, y
    // - 1, y + 1, z - 1, z + 1. Reordering these calls changes what block hooks find in the level.
    EXPECT_EQ(hookLog, expected);
    // Neither A nor B has a blocksLight function, and swapping them brings no light event, just
    // the tile report.
    EXPECT_EQ(rec.events, std::vector<std::string>{"tile 5,5,5"});

    // Level_setTileNotifyBlock alone does not tell the neighbours.
    hookLog.clear();
    // Clearing to air logs no "added" line, as air has no hook here. The six B neighbours would
    // have logged if they had been told.
    EXPECT_EQ(Level_setTileNotifyBlock(&level, 5, 5, 5, 0), 1);
    EXPECT_EQ(hookLog, std::vector<std::string>{"removed 61 stored 0"});
}

TEST_F(LevelTest, LightDepthFollowsTheHighestBlockerAndReportsTheSpan)
{
    Recorder rec;
    attach(&level, &rec);
    // Depths are stored by column as z * width + x, so x = 3, z = 2 is entry 35. An open column
    // has depth 0.
    EXPECT_EQ(level.lightDepths[2 * 16 + 3], 0);
    Level_setTileNotifyAllOffline(&level, 3, 9, 2, BLOCK_STONE);
    EXPECT_EQ(level.lightDepths[2 * 16 + 3], 9);
    Level_setTileNotifyAllOffline(&level, 3, 4, 2, BLOCK_STILL_WATER);  // liquids block light too
    Level_setTileNotifyAllOffline(&level, 3, 12, 2, BLOCK_GLASS);       // glass does not
    EXPECT_EQ(level.lightDepths[2 * 16 + 3], 9);
    // A block is lit from the depth upwards: with depth 9, y = 9 is lit and y = 8 is the first in
    // shadow.
    EXPECT_TRUE(Level_isLit(&level, 3, 9, 2));
    EXPECT_FALSE(Level_isLit(&level, 3, 8, 2));
    EXPECT_EQ(Level_getBrightness(&level, 3, 9, 2), 1.0f);
    EXPECT_EQ(Level_getBrightness(&level, 3, 8, 2), 0.6f);
    // Taking the stone away uncovers the next blocker down, the water at 4. The glass at 12 is
    // passed over, so the depth goes from 9 to 4 and not up.
    Level_setTileNotifyAllOffline(&level, 3, 9, 2, 0);
    EXPECT_EQ(level.lightDepths[2 * 16 + 3], 4);
    Level_setTileNotifyAllOffline(&level, 3, 4, 2, 0);
    EXPECT_EQ(level.lightDepths[2 * 16 + 3], 0);
    // Within one edit the light span is reported before the tile, and its lower end comes first
    // whichever way the depth moved. The water and glass edits leave the depth at 9 and so report
    // just their tile.
    std::vector<std::string> expected = {
        "light 3,2 0..9", "tile 3,9,2", "tile 3,4,2",     "tile 3,12,2",
        "light 3,2 4..9", "tile 3,9,2", "light 3,2 0..4", "tile 3,4,2",
    };
    EXPECT_EQ(rec.events, expected);

    // y = 0 is never tested: a blocker there leaves the depth at 0.
    Level_setTileNotifyAllOffline(&level, 7, 0, 7, BLOCK_STONE);
    EXPECT_EQ(level.lightDepths[7 * 16 + 7], 0);
}

TEST_F(LevelTest, WholeLevelLightPassMatchesColumnByColumn)
{
    // A scattered pattern of blockers, transparent blocks and unknown ids.
    Random r;
    Random_setSeed(&r, 99);
    // Three of the eight entries are air, which leaves gaps for light to fall through. A and B
    // must stay out of this list, because SetUp gives them a null blocksLight and the check below
    // calls that function directly.
    const uint8_t ids[] = {0, 0, 0, BLOCK_STONE, BLOCK_GLASS, BLOCK_LEAVES, BLOCK_STILL_WATER, 200};
    // Writing the array directly goes round the setters, so the light depths are stale until the
    // full pass on the next line.
    for (int i = 0; i < 16 * 16 * 16; i++) level.blocks[i] = ids[Random_nextInt(&r, 8)];
    Level_calcLightDepths(&level, 0, 0, 16, 16);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++) {
            int expected = 0;
            // The reference scan walks down from the top and stops above y = 0, so a column whose
            // sole blocker is at the bottom expects 0, the same as an empty one.
            for (int y = 15; y > 0; y--) {
                const BlockType* t = Block_type(Level_getTile(&level, x, y, z));
                if (t && t->blocksLight(t)) {
                    expected = y;
                    break;
                }
            }
            // The result of the full pass is read before the one-column call below overwrites the
            // same entry.
            int whole = level.lightDepths[z * 16 + x];
            Level_calcLightDepths(&level, x, z, 1, 1);
            EXPECT_EQ(whole, expected) << x << "," << z;
            EXPECT_EQ(level.lightDepths[z * 16 + x], expected);
        }
}

TEST_F(LevelTest, NetworkModeBlocksLocalEditsButNotNetworkOnes)
{
    level.networkMode = 1;
    // Level_setTileNotifyNone still works in network mode. Two different blocks are placed so that
    // a swap would show.
    Level_setTileNotifyNone(&level, 2, 2, 2, BLOCK_STONE);
    Level_setTileNotifyNone(&level, 2, 3, 2, BLOCK_DIRT);
    EXPECT_EQ(Level_setTileNotifyAllOffline(&level, 4, 4, 4, BLOCK_STONE), 0);
    EXPECT_EQ(Level_setTileNotifyBlockOffline(&level, 4, 4, 4, BLOCK_STONE), 0);
    Level_swapTiles(&level, 2, 2, 2, 2, 3, 2);
    EXPECT_EQ(Level_getTile(&level, 2, 2, 2), BLOCK_STONE);
    Level_scheduleTick(&level, 1, 1, 1, A);
    EXPECT_EQ(level.tickListCount, 0);
    // The setters without Offline in their names are the ones that go through while networkMode is
    // set.
    EXPECT_EQ(Level_setTileNotifyAll(&level, 4, 4, 4, BLOCK_STONE), 1);
    EXPECT_EQ(Level_setTileNotifyBlock(&level, 5, 5, 5, BLOCK_STONE), 1);

    level.networkMode = 0;
    // The same swap that was refused above now goes through, so the mode alone made the
    // difference.
    Level_swapTiles(&level, 2, 2, 2, 2, 3, 2);
    EXPECT_EQ(Level_getTile(&level, 2, 2, 2), BLOCK_DIRT);
    EXPECT_EQ(Level_getTile(&level, 2, 3, 2), BLOCK_STONE);
}

TEST_F(LevelTest, ScheduledTicksFireOnTheirPassOnlyIfTheBlockIsUnchanged)
{
    // B keeps the delay of 0 it got from value initialisation, so the two types fire on different
    // passes.
    typeA.tickDelay = 5;
    Level_setTileNotifyNone(&level, 1, 1, 1, A);
    Level_setTileNotifyNone(&level, 2, 1, 1, B);
    Level_setTileNotifyNone(&level, 3, 1, 1, A);
    Level_scheduleTick(&level, 1, 1, 1, A);  // delay 5: the sixth pass
    Level_scheduleTick(&level, 2, 1, 1, B);  // delay 0: the next pass
    Level_scheduleTick(&level, 3, 1, 1, A);  // replaced before it fires
    // The entry made for A at this place comes due on the sixth pass, finds B there and is dropped
    // without an update for either type.
    Level_setTileNotifyNone(&level, 3, 1, 1, B);
    Level_scheduleTick(&level, -1, 1, 1, B);  // outside: dropped quietly
    // The scheduled list is worked through on every fifth tick. Delay 0 therefore fires at tick 5
    // and delay 5 at tick 30, and 40 ticks leave two more passes in which nothing may fire again.
    for (int i = 0; i < 40; i++) Level_tick(&level);
    std::vector<std::string> expected = {"update 61 at 2,1,1 tick 5", "update 60 at 1,1,1 tick 30"};
    EXPECT_EQ(hookLog, expected);
    EXPECT_EQ(level.tickListCount, 0);
}

// An update hook that schedules again: the new entry waits for the next pass.
void rescheduleUpdate(const BlockType* t, Level* l, int x, int y, int z)
{
    logUpdate(t, l, x, y, z);
    // This adds to the list while the level is still walking through it, so the pass must not run
    // on into entries made during it.
    Level_scheduleTick(l, x, y, z, (int)t->id);
}

TEST_F(LevelTest, TicksScheduledDuringAPassWaitForTheNext)
{
    typeA.update = rescheduleUpdate;
    Level_setTileNotifyNone(&level, 1, 1, 1, A);
    // More entries than the list's first capacity, so it grows mid-pass.
    for (int i = 0; i < 20; i++) Level_scheduleTick(&level, 1, 1, 1, A);
    for (int i = 0; i < 5; i++) Level_tick(&level);
    // Five ticks make one pass, which runs the 20 old entries and leaves their 20 successors
    // waiting. If new entries ran in the same pass, the count would not stop at 20.
    EXPECT_EQ(hookLog.size(), 20u);
    EXPECT_EQ(level.tickListCount, 20);
    for (int i = 0; i < 5; i++) Level_tick(&level);
    EXPECT_EQ(hookLog.size(), 40u);
    EXPECT_EQ(hookLog.back(), "update 60 at 1,1,1 tick 10");
}

// The hooks are plain function pointers without a context argument, so the counter has to be a
// global.
int randomTicks;
void countUpdate(const BlockType*, Level*, int, int, int)
{
    randomTicks++;
}

TEST_F(LevelTest, RandomTickBudgetCarriesTheRemainder)
{
    Level big{};
    Level_init(&big, 256, 256, 64);
    typeA.tickRandomly = 1;
    typeA.update = countUpdate;
    // With A in every block, each random pick ends in an update, so the counter equals the number
    // of picks.
    memset(big.blocks, A, 256 * 256 * 64);
    // The budget is one pick per 200 blocks. 4194304 blocks give 20971 picks with 104 left over;
    // the next tick starts from 4194408, which gives 20972 with 8 left over.
    const int expectedTicks[] = {20971, 20972, 20971, 20972};
    const int expectedCarry[] = {104, 8, 112, 16};
    for (int i = 0; i < 4; i++) {
        randomTicks = 0;
        Level_tick(&big);
        EXPECT_EQ(randomTicks, expectedTicks[i]) << i;
        EXPECT_EQ(big.unprocessed, expectedCarry[i]) << i;
    }
    Level_destroy(&big);
}

std::vector<std::array<int, 3>> tickedAt;
void recordUpdate(const BlockType*, Level*, int x, int y, int z)
{
    tickedAt.push_back({x, y, z});
}

TEST_F(LevelTest, RandomTickPositionsComeFromTheSequence)
{
    // 16 wide (4 bits of x), 8 long (3 bits of z), 4 deep: 512 blocks, 2 ticks.
    Level small{};
    Level_init(&small, 16, 8, 4);
    typeA.tickRandomly = 1;
    typeA.update = recordUpdate;
    memset(small.blocks, A, 16 * 8 * 4);
    small.randValue = 12345;
    tickedAt.clear();
    Level_tick(&small);
    uint32_t v = 12345;
    ASSERT_EQ(tickedAt.size(), 2u);
    for (auto& p : tickedAt) {
        // The arithmetic is unsigned so that it wraps at 32 bits without undefined behaviour. The
        // first step gives 12345 * 3 + 1013904223 = 1013941258.
        v = v * 3u + 1013904223u;
        // The value is made signed before the shift, so a negative one keeps its sign. The first
        // pick has s = 253485314: x is 2 from the low four bits, z is 0 from the next three, and y
        // is 2 from the bits above.
        int32_t s = (int32_t)v >> 2;
        EXPECT_EQ(p[0], s & 15);
        EXPECT_EQ(p[1], (s >> 7) & 3);
        EXPECT_EQ(p[2], (s >> 4) & 7);
    }
    // The sequence is stored back in the level, so the next tick goes on from there and does not
    // repeat these positions.
    EXPECT_EQ(small.randValue, (int32_t)v);
    // Blocks without tickRandomly are not updated.
    typeA.tickRandomly = 0;
    tickedAt.clear();
    Level_tick(&small);
    EXPECT_TRUE(tickedAt.empty());
    Level_destroy(&small);
}

TEST_F(LevelTest, SpawnSearchOnAllWaterGivesUpAtMinusOneHundred)
{
    memset(level.blocks, BLOCK_STILL_WATER, 16 * 16 * 16);
    Level_findSpawn(&level);
    EXPECT_EQ(level.ySpawn, -100);
    // Although no column qualifies, x and z are still set, to a column in the middle half of the
    // level: 4 to 11 out of 16.
    EXPECT_GE(level.xSpawn, 4);
    EXPECT_LT(level.xSpawn, 12);
    EXPECT_GE(level.zSpawn, 4);
    EXPECT_LT(level.zSpawn, 12);
}

TEST_F(LevelTest, SpawnStandsTwoAboveTheHighestGroundAboveSeaLevel)
{
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++) {
            Level_setTileNotifyNone(&level, x, 7, z, BLOCK_STONE);
            Level_setTileNotifyNone(&level, x, 8, z, BLOCK_STILL_WATER);  // liquids are skipped
        }
    Level_findSpawn(&level);
    // The stone at 7 is the ground and the water at 8 does not count, so the spawn is 7 + 2 = 9.
    EXPECT_EQ(level.ySpawn, 9);
    // An unknown id counts as ground, for the spawn and the highest tile alike.
    Level_setTileNotifyNone(&level, 3, 12, 3, 200);
    // The highest tile is given as the first free y above the ground: 12 + 1 here, and 7 + 1 on
    // the next line, where the water is skipped.
    EXPECT_EQ(Level_getHighestTile(&level, 3, 3), 13);
    EXPECT_EQ(Level_getHighestTile(&level, 4, 4), 8);
}

TEST_F(LevelTest, EmptyPlaceholderLevel)
{
    Level empty{};
    Level_initEmpty(&empty);
    EXPECT_EQ(empty.width, 8);
    EXPECT_EQ(empty.depth, 8);
    EXPECT_EQ(empty.waterLevel, 4);
    EXPECT_EQ(empty.ySpawn, 1);  // all air: the first candidate is above water level 0
    Level_destroy(&empty);
}

TEST_F(LevelTest, LiquidQueriesCoverTheBoxesBlocks)
{
    Level_setTileNotifyNone(&level, 3, 3, 3, BLOCK_WATER);
    Level_setTileNotifyNone(&level, 0, 0, 0, BLOCK_LAVA);
    // The water fills 3 to 4 on each axis. A box reaches the blocks from the floor of its low side
    // to the floor of its high side, both included, so a low side on 4.0 misses the water while a
    // high side on 3.0 touches it. The 1e30 corners do not fit an int, and converting such a float
    // directly is undefined.
    struct Case {
        AABB box;
        bool any, water, lava;
    } cases[] = {
        {{3.2f, 3.2f, 3.2f, 3.8f, 3.8f, 3.8f}, true, true, false},
        {{2.0f, 2.0f, 2.0f, 3.0f, 3.0f, 3.0f}, true, true, false},  // a max side on 3.0 reaches block 3
        {{3.9f, 3.9f, 3.9f, 4.5f, 4.5f, 4.5f}, true, true, false},
        {{4.0f, 3.0f, 3.0f, 4.5f, 3.5f, 3.5f}, false, false, false},
        {{-2.5f, -2.5f, -2.5f, 0.5f, 0.5f, 0.5f}, true, false, true},  // clipped at the level's edge
        {{20.0f, 3.0f, 3.0f, 30.0f, 4.0f, 4.0f}, false, false, false},
        {{-1e30f, -1e30f, -1e30f, -1e29f, -1e29f, -1e29f}, false, false, false},  // far outside
        {{-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f}, true, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x0 << "," << c.box.y0 << "," << c.box.z0);
        EXPECT_EQ(Level_containsAnyLiquid(&level, &c.box), c.any);
        EXPECT_EQ(Level_containsLiquid(&level, &c.box, LIQUID_WATER), c.water);
        EXPECT_EQ(Level_containsLiquid(&level, &c.box, LIQUID_LAVA), c.lava);
    }
}

TEST_F(LevelTest, GeneratingANewLevelKeepsTheRendererAndTellsItNothing)
{
    Recorder rec;
    attach(&level, &rec);
    level.networkMode = 1;
    level.tickCount = 7;
    Level_scheduleTick(&level, 1, 1, 1, BLOCK_WATER);
    // The sizes are given as width, height along z, then depth along y. The water level is half
    // the depth, 24 / 2 = 12.
    Level_generateNew(&level, 32, 16, 24, nullptr);
    EXPECT_EQ(level.renderer, &rec.listener);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(level.networkMode, 0);
    EXPECT_EQ(level.tickCount, 7);
    EXPECT_EQ(level.tickListCount, 0);
    EXPECT_EQ(level.waterLevel, 12);
    // The far corner of the bottom layer shows that the lava floor reaches the edges of the new
    // size.
    EXPECT_EQ(Level_getTile(&level, 31, 0, 15), BLOCK_LAVA);
}

TEST_F(LevelTest, ReplacingTheContents)
{
    Recorder rec;
    attach(&level, &rec);
    Level_scheduleTick(&level, 1, 1, 1, BLOCK_WATER);

    std::vector<uint8_t> data(8 * 4 * 6, 0);
    // The index is (y * height + z) * width + x, here (2 * 4 + 1) * 8 + 3 = 75.
    data[(2 * 4 + 1) * 8 + 3] = BLOCK_STONE;  // (3, 2, 1)
    ASSERT_TRUE(Level_setDataFromNetwork(&level, 8, 4, 6, data.data()));
    EXPECT_EQ(level.networkMode, 1);
    EXPECT_EQ(level.waterLevel, 3);
    EXPECT_EQ(level.tickListCount, 0);
    EXPECT_EQ(Level_getTile(&level, 3, 2, 1), BLOCK_STONE);
    EXPECT_EQ(level.lightDepths[1 * 8 + 3], 2);
    EXPECT_EQ(level.renderer, &rec.listener);  // kept, and told nothing
    EXPECT_TRUE(rec.events.empty());

    // The file's level starts without the old level's pending ticks.
    level.networkMode = 0;
    Level_setTileNotifyNone(&level, 1, 1, 1, A);
    Level_scheduleTick(&level, 1, 1, 1, A);
    // On success the level keeps this very buffer, as the pointer comparison below shows, so the
    // test does not free it. It comes from calloc because it changes hands.
    uint8_t* blocks = (uint8_t*)calloc(4 * 4 * 4, 1);
    // With A put back at the same place, a pending tick that survived the change would find its
    // block unchanged and write to the log.
    blocks[(1 * 4 + 1) * 4 + 1] = A;  // the same block at the same place
    ASSERT_TRUE(Level_setData(&level, 4, 4, 4, blocks));
    EXPECT_EQ(level.blocks, blocks);
    EXPECT_EQ(level.tickListCount, 0);
    for (int i = 0; i < 5; i++) Level_tick(&level);
    EXPECT_TRUE(hookLog.empty());
    // The value is the depth of the new level and not a computed light depth, so a caller has to
    // run Level_calcLightDepths before it relies on light.
    EXPECT_EQ(level.lightDepths[0], 4);  // left for the caller to compute
    // Level_setData sends a single "all", whereas the network variant above reported nothing.
    EXPECT_EQ(rec.events, std::vector<std::string>{"all"});
}

// Sizes from a level file: refused before anything of the level is touched.
TEST_F(LevelTest, BadFileSizesLeaveTheLevelWhole)
{
    struct Case {
        int width, height, depth;
    } cases[] = {
        {0, 4, 4},
        {4, 0, 4},
        {4, 4, 0},
        {-1, 4, 4},
        {4, 4, -16},
        {65536, 65536, 1},  // 2^32 blocks: wraps to 0 in 32 bits
        {2048, 2048, 512},  // 2^31 blocks, one past the limit
        {INT32_MAX, INT32_MAX, INT32_MAX},
    };
    Recorder rec;
    attach(&level, &rec);
    // A placed block and a pending tick serve as markers: both must survive the refusals, which
    // shows that nothing was cleared before the sizes were checked.
    Level_setTileNotifyNone(&level, 1, 2, 3, BLOCK_STONE);
    Level_scheduleTick(&level, 1, 2, 3, BLOCK_STONE);
    // The addresses are kept as well as the sizes, so freeing and reallocating an array with equal
    // contents would also be noticed.
    const uint8_t* oldBlocks = level.blocks;
    const int32_t* oldLight = level.lightDepths;
    int w = level.width, h = level.height, d = level.depth;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        // The buffer matches none of the sizes; that is harmless because a refused call must not
        // read it.
        uint8_t* blocks = (uint8_t*)malloc(16);
        EXPECT_FALSE(Level_setData(&level, c.width, c.height, c.depth, blocks));
        free(blocks);  // still the caller's
        EXPECT_EQ(level.blocks, oldBlocks);
        EXPECT_EQ(level.lightDepths, oldLight);
        EXPECT_EQ(level.width, w);
        EXPECT_EQ(level.height, h);
        EXPECT_EQ(level.depth, d);
    }
    // Good sizes with no blocks are refused in the same way.
    EXPECT_FALSE(Level_setData(&level, 4, 4, 4, nullptr));
    EXPECT_EQ(level.tickListCount, 1);
    EXPECT_EQ(Level_getTile(&level, 1, 2, 3), BLOCK_STONE);
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(LevelTest, TickCountWrapsAtTheLimit)
{
    level.tickCount = INT32_MAX;
    // Signed overflow is undefined in C++, so the step from 2147483647 to -2147483648 depends on
    // the level counting in a way that wraps by definition.
    Level_tick(&level);
    EXPECT_EQ(level.tickCount, INT32_MIN);
}

}  // namespace
