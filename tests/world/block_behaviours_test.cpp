// Liquids flowing, meeting and stopping near sponges; sand and gravel falling;
// slabs merging; saplings that have no room.
#include <gtest/gtest.h>

#include "base/math_tables.h"
#include "world/block.h"
#include "world/block_behaviours.h"
#include "world/level.h"

// Runs block rules in a small level of 16 blocks each way with a stone floor at y 0. Tests lay out
// the scene with fill, which notifies nobody, then start the action with a notifying change
// through place or Level_setTileNotifyAllOffline. Liquids need passes to run the scheduled ticks,
// while falling, merging and soaking up must be done when the change returns. Classes built on
// this fixture repeat one scene for a table of named cases.
class Behaviours : public ::testing::Test {
protected:
    Level level{};

    void SetUp() override
    {
        // The tables come first: place looks up blockTypes, and the level is filled with ids from
        // it.
        Math_initTables();
        BlockTypes_init();
        Level_init(&level, 16, 16, 16);
        level.waterLevel = 0;  // no border refills in these fixtures
        fill(0, 0, 0, 15, 0, 15, BLOCK_STONE);
        // After the floor is in, so that the depths take it into account.
        Level_calcLightDepths(&level, 0, 0, 16, 16);
    }
    void TearDown() override { Level_destroy(&level); }

    // Both corners are included, so 0 to 15 spans the level. Writing without notice keeps liquids
    // and sand at rest until a test sets them off.
    void fill(int x0, int y0, int z0, int x1, int y1, int z1, int id)
    {
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++)
                for (int z = z0; z <= z1; z++) Level_setTileNotifyNone(&level, x, y, z, id);
    }
    int at(int x, int y, int z) { return Level_getTile(&level, x, y, z); }
    // What the player's placing does: store the block, then its placed hook.
    void place(int x, int y, int z, int id)
    {
        // A failed ASSERT leaves just this helper; the test that called it runs on.
        ASSERT_TRUE(Level_setTileNotifyAllOffline(&level, x, y, z, id));
        const BlockType* type = blockTypes[id];
        // Not each block type has this hook, so it is tested before the call.
        if (type->onPlacedByPlayer) type->onPlacedByPlayer(type, &level, x, y, z);
    }
    void passes(int n)
    {
        for (int i = 0; i < n; i++) Level_runScheduledTicks(&level);
    }
    // Flowing water turns still once it has spread, so a test for the presence of water must
    // accept both ids.
    static bool isWater(int id) { return id == BLOCK_WATER || id == BLOCK_STILL_WATER; }
};

TEST_F(Behaviours, WaterSpreadsOneBlockPerPassAndTurnsStillBehindItsFront)
{
    place(8, 1, 8, BLOCK_WATER);
    passes(1);
    for (auto [dx, dz] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) EXPECT_TRUE(isWater(at(8 + dx, 1, 8 + dz)));
    // A diagonal cell is two steps away, one along each axis, so it is reached in the second pass.
    EXPECT_EQ(at(7, 1, 7), BLOCK_AIR);
    EXPECT_EQ(at(10, 1, 8), BLOCK_AIR);
    passes(1);
    EXPECT_TRUE(isWater(at(10, 1, 8)));
    EXPECT_TRUE(isWater(at(7, 1, 7)));
    EXPECT_EQ(at(11, 1, 8), BLOCK_AIR);
    EXPECT_EQ(at(8, 1, 8), BLOCK_STILL_WATER);
    EXPECT_EQ(at(8, 2, 8), BLOCK_AIR);  // never upward
}

TEST_F(Behaviours, WaterFallsToTheBottomInOneUpdate)
{
    // Solid rock around the shaft leaves the water no way but down.
    fill(0, 1, 0, 15, 11, 15, BLOCK_STONE);
    fill(8, 1, 8, 8, 11, 8, BLOCK_AIR);  // a shaft ten deep under the pour
    place(8, 12, 8, BLOCK_WATER);
    passes(1);
    for (int y = 1; y <= 12; y++) EXPECT_TRUE(isWater(at(8, y, 8))) << "y " << y;
}

TEST_F(Behaviours, LavaFallsOneBlockAtATime)
{
    fill(8, 1, 8, 8, 1, 8, BLOCK_AIR);
    place(8, 6, 8, BLOCK_LAVA);
    // The first tick comes in the sixth pass, so the lava has moved from y 6 to y 5 and no
    // further.
    passes(6);  // lava waits five passes between its ticks
    EXPECT_EQ(at(8, 5, 8), BLOCK_LAVA);
    EXPECT_EQ(at(8, 4, 8), BLOCK_AIR);
}

struct Meeting {
    const char* name;
    int flowing;      // placed and left to flow
    int waiting;      // the other liquid, two blocks away
    int passesUntil;  // until the flow reaches the cell between them
};

class LiquidsMeet : public Behaviours, public ::testing::WithParamInterface<Meeting> {};

TEST_P(LiquidsMeet, TheTouchedLiquidTurnsToStone)
{
    const Meeting& m = GetParam();
    // Set silently, so this liquid waits at x 5. The other one starts at x 7, flows into x 6 and
    // touches it there.
    fill(5, 1, 8, 5, 1, 8, m.waiting);
    place(7, 1, 8, m.flowing);
    // Water needs one pass for that step. Lava needs six because of its wait between ticks.
    passes(m.passesUntil);
    EXPECT_EQ(at(5, 1, 8), BLOCK_STONE);
}

// The last argument names each case after its name field. GoogleTest wants unique names of
// letters, digits and underscores there, hence no spaces.
INSTANTIATE_TEST_SUITE_P(All, LiquidsMeet,
                         ::testing::Values(Meeting{"WaterReachesStillLava", BLOCK_WATER, BLOCK_STILL_LAVA, 1},
                                           Meeting{"WaterReachesLava", BLOCK_WATER, BLOCK_LAVA, 1},
                                           Meeting{"LavaReachesStillWater", BLOCK_LAVA, BLOCK_STILL_WATER, 6},
                                           Meeting{"LavaReachesWater", BLOCK_LAVA, BLOCK_WATER, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Behaviours, PlacingASpongeTakesTheWaterWithinTwoBlocks)
{
    fill(1, 1, 1, 14, 5, 14, BLOCK_STILL_WATER);
    // No passes follow, so the water must go as part of this change. The cube is 5 blocks wide
    // around (8, 3, 8), and the water three blocks away stays.
    Level_setTileNotifyAllOffline(&level, 8, 3, 8, BLOCK_SPONGE);
    for (int x = 6; x <= 10; x++)
        for (int y = 1; y <= 5; y++)
            for (int z = 6; z <= 10; z++)
                if (x != 8 || y != 3 || z != 8) {
                    EXPECT_EQ(at(x, y, z), BLOCK_AIR);
                }
    EXPECT_EQ(at(5, 3, 8), BLOCK_STILL_WATER);
    EXPECT_EQ(at(8, 3, 11), BLOCK_STILL_WATER);
}

TEST_F(Behaviours, RemovingTheSpongeLetsTheWaterFlowBack)
{
    fill(1, 1, 1, 14, 5, 14, BLOCK_STILL_WATER);
    Level_setTileNotifyAllOffline(&level, 8, 3, 8, BLOCK_SPONGE);
    // Taking the sponge away must wake the water around the hole, as the pool was laid silently
    // and nothing else would start it.
    Level_setTileNotifyAllOffline(&level, 8, 3, 8, BLOCK_AIR);
    passes(8);
    for (int x = 6; x <= 10; x++)
        for (int z = 6; z <= 10; z++) EXPECT_TRUE(isWater(at(x, 1, z))) << x << "," << z;
    EXPECT_TRUE(isWater(at(8, 3, 8)));
}

struct NearSponge {
    const char* name;
    int liquid;
    bool reaches;  // flows into the cells within two blocks of the sponge
};

class SpongeRule : public Behaviours, public ::testing::WithParamInterface<NearSponge> {};

TEST_P(SpongeRule, OnlyWaterKeepsTwoBlocksAway)
{
    const NearSponge& c = GetParam();
    // Sunk into the floor so that it does not stand in the liquid's way: the cells of layer 1,
    // even the one above it, stay free.
    Level_setTileNotifyNone(&level, 8, 0, 2, BLOCK_SPONGE);  // in the floor
    place(8, 1, 9, c.liquid);
    // Enough for slow lava: from z 9 to z 2 is seven steps, about 42 passes at six each.
    passes(60);
    EXPECT_NE(at(8, 1, 5), BLOCK_AIR);  // three blocks from the sponge: reached by both
    // z 4 is at the edge of the sponge's reach and z 2 right above it. Water must be in neither.
    bool near = at(8, 1, 4) != BLOCK_AIR || at(8, 1, 2) != BLOCK_AIR;
    EXPECT_EQ(near, c.reaches);
}

INSTANTIATE_TEST_SUITE_P(All, SpongeRule,
                         ::testing::Values(NearSponge{"Water", BLOCK_WATER, false},
                                           NearSponge{"Lava", BLOCK_LAVA, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Fall {
    const char* name;
    int block;
    int pitFill;  // what fills the two-deep pit
};

class Falling : public Behaviours, public ::testing::WithParamInterface<Fall> {};

TEST_P(Falling, LandsAtThePitBottomAtOnce)
{
    const Fall& c = GetParam();
    // Three layers of rock with a pit cut through the upper two, so y 2 is its bottom cell.
    fill(0, 1, 0, 15, 3, 15, BLOCK_STONE);
    fill(8, 2, 8, 8, 3, 8, c.pitFill);
    place(8, 4, 8, c.block);
    // Checked without running a pass: the fall is finished when place returns.
    EXPECT_EQ(at(8, 2, 8), c.block);
    EXPECT_EQ(at(8, 4, 8), BLOCK_AIR);
    // The liquid it landed in is gone; the rest of the pit keeps what it had.
    EXPECT_EQ(at(8, 3, 8), c.pitFill);
}

INSTANTIATE_TEST_SUITE_P(All, Falling,
                         ::testing::Values(Fall{"SandIntoAir", BLOCK_SAND, BLOCK_AIR},
                                           Fall{"GravelIntoAir", BLOCK_GRAVEL, BLOCK_AIR},
                                           Fall{"SandIntoWater", BLOCK_SAND, BLOCK_STILL_WATER}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Behaviours, SandFallsWhenTheBlockUnderItGoes)
{
    fill(8, 1, 8, 8, 1, 8, BLOCK_DIRT);
    fill(8, 2, 8, 8, 2, 8, BLOCK_SAND);
    fill(8, 3, 8, 8, 3, 8, BLOCK_SAND);
    // The notice reaches the lower sand, and its fall must in turn set off the one above. Both end
    // one block lower.
    Level_setTileNotifyAllOffline(&level, 8, 1, 8, BLOCK_AIR);
    EXPECT_EQ(at(8, 1, 8), BLOCK_SAND);
    EXPECT_EQ(at(8, 2, 8), BLOCK_SAND);
    EXPECT_EQ(at(8, 3, 8), BLOCK_AIR);
}

TEST_F(Behaviours, ASlabOnASlabBecomesOneDoubleSlab)
{
    Level_setTileNotifyAllOffline(&level, 8, 1, 8, BLOCK_SLAB);
    // The lower slab becomes the double one and the new slab's cell is emptied, so two slabs never
    // leave a third block behind.
    Level_setTileNotifyAllOffline(&level, 8, 2, 8, BLOCK_SLAB);
    EXPECT_EQ(at(8, 1, 8), BLOCK_DOUBLE_SLAB);
    EXPECT_EQ(at(8, 2, 8), BLOCK_AIR);
    Level_setTileNotifyAllOffline(&level, 8, 2, 8, BLOCK_SLAB);  // a slab on the double slab stays a slab
    EXPECT_EQ(at(8, 2, 8), BLOCK_SLAB);
}

struct Sapling {
    const char* name;
    int bx, by, bz;  // a glass block near the sapling at (8, 1, 8), or y 0 for none
    bool grows;
};

class SaplingGrowth : public Behaviours, public ::testing::WithParamInterface<Sapling> {};

TEST_P(SaplingGrowth, GrowsOnlyWithRoom)
{
    const Sapling& c = GetParam();
    // Saplings get grass in place of the fixture's stone.
    fill(0, 0, 0, 15, 0, 15, BLOCK_GRASS);
    // Glass lets the light through: a shaded sapling would die, not wait.
    if (c.by > 0) fill(c.bx, c.by, c.bz, c.bx, c.by, c.bz, BLOCK_GLASS);
    fill(8, 1, 8, 8, 1, 8, BLOCK_SAPLING);
    // Worked out again, since the fixture's depths were taken before the glass and the sapling
    // were put in.
    Level_calcLightDepths(&level, 0, 0, 16, 16);
    // A fixed seed makes the chance of growing come out the same in each run.
    Random_setSeed(&level.random, 7);
    // Calls the update directly instead of waiting for random ticks. It stops once the cell
    // changes, as the update expects a sapling there.
    for (int i = 0; i < 200 && at(8, 1, 8) == BLOCK_SAPLING; i++)
        Sapling_update(blockTypes[BLOCK_SAPLING], &level, 8, 1, 8);
    // A grown tree has its trunk where the sapling stood. Without room the sapling must still be
    // there, so one that died fails the test too.
    EXPECT_EQ(at(8, 1, 8), c.grows ? BLOCK_LOG : BLOCK_SAPLING);
}

// The glass is either beside the trunk's second block, at (9, 2, 8), or five blocks straight above
// the sapling, at y 6. Either must stop the tree.
INSTANTIATE_TEST_SUITE_P(All, SaplingGrowth,
                         ::testing::Values(Sapling{"InTheOpen", 0, 0, 0, true}, Sapling{"NextToAWall", 9, 2, 8, false},
                                           Sapling{"UnderABlock", 8, 6, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });
