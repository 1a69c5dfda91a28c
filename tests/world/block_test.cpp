// The block table: its records, face textures, opacity and light, collision
// boxes, drops, the dropped-id mapping, the selectable list and step sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "world/block.h"

namespace {

// Checks the global block table against values written out by hand. The fixture runs
// BlockTypes_init before each test, and the tests then index blockTypes directly or call the
// function pointers held in a record, passing that record back in as the first argument. Drop
// counts and step sounds draw from the one generator behind Block_random, so the tests that use
// them seed it first and depend on the order of the draws after that.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override { BlockTypes_init(); }
};

TEST_F(BlockTest, EveryIdFromOneTo49HasItsRecordAndNoOtherDoes)
{
    EXPECT_EQ(blockTypes[0], nullptr);
    for (int id = 1; id < 50; id++) {
        // ASSERT rather than EXPECT, because the next line dereferences the record.
        ASSERT_NE(blockTypes[id], nullptr) << id;
        EXPECT_EQ(blockTypes[id]->id, (uint32_t)id);
    }
    for (int id = 50; id < 256; id++) EXPECT_EQ(blockTypes[id], nullptr) << id;
    EXPECT_EQ(Block_type(0), nullptr);
    // 300 lies beyond the ids this test indexes directly, so only the accessor is asked, and it
    // has to answer null.
    EXPECT_EQ(Block_type(300), nullptr);
}

TEST_F(BlockTest, FaceTextures)
{
    // bottom, top, z-1, z+1, x-1, x+1
    struct Case {
        int id;
        int tiles[6];
    } cases[] = {
        {BLOCK_STONE, {1, 1, 1, 1, 1, 1}},
        {BLOCK_GRASS, {2, 0, 3, 3, 3, 3}},
        {BLOCK_LOG, {21, 21, 20, 20, 20, 20}},
        {BLOCK_METAL_1, {56, 24, 40, 40, 40, 40}},
        {BLOCK_METAL_2, {55, 23, 39, 39, 39, 39}},
        {BLOCK_DOUBLE_SLAB, {6, 6, 5, 5, 5, 5}},
        {BLOCK_SLAB, {6, 6, 5, 5, 5, 5}},
        {BLOCK_TNT, {10, 9, 8, 8, 8, 8}},
        {BLOCK_DECOR_2, {4, 4, 35, 35, 35, 35}},
        {21, {64, 64, 64, 64, 64, 64}},
        {36, {79, 79, 79, 79, 79, 79}},
        {BLOCK_STILL_LAVA, {30, 30, 30, 30, 30, 30}},
    };
    for (auto& c : cases) {
        const BlockType* t = blockTypes[c.id];
        for (int face = 0; face < 6; face++)
            EXPECT_EQ(t->getTexture(t, face), c.tiles[face]) << c.id << " face " << face;
    }
}

TEST_F(BlockTest, OpacityLightAndCollision)
{
    const std::set<int> seeThrough = {6, 8, 9, 10, 11, 18, 20, 37, 38, 39, 40, 44};
    // Smaller than the set above: 8 to 11 and 44 are not opaque and yet block light.
    const std::set<int> letsLightThrough = {6, 18, 20, 37, 38, 39, 40};
    // 18, 20 and 44 are missing here because they are see-through but still have a collision box.
    const std::set<int> walkThrough = {6, 8, 9, 10, 11, 37, 38, 39, 40};
    for (int id = 1; id < 50; id++) {
        const BlockType* t = blockTypes[id];
        SCOPED_TRACE(id);
        EXPECT_EQ(t->isOpaque(t), !seeThrough.count(id));
        EXPECT_EQ(t->blocksLight(t), !letsLightThrough.count(id));
        // No block at 3, 4, 5 can yield -1, so a surviving -1 shows that the box was left alone.
        // Three different coordinates also expose swapped axes.
        AABB box{-1, -1, -1, -1, -1, -1};
        bool solid = t->getAABB(t, 3, 4, 5, &box);
        EXPECT_EQ(solid, !walkThrough.count(id));
        if (solid) {
            EXPECT_EQ(box.x0, 3.0f + t->x0);
            EXPECT_EQ(box.y1, 4.0f + t->y1);
            EXPECT_EQ(box.z1, 5.0f + t->z1);
        } else {
            EXPECT_EQ(box.x0, -1.0f);  // nothing written
        }
    }
    AABB slab;
    blockTypes[BLOCK_SLAB]->getAABB(blockTypes[BLOCK_SLAB], 1, 2, 3, &slab);
    EXPECT_EQ(slab.y0, 2.0f);
    EXPECT_EQ(slab.y1, 2.5f);
}

TEST_F(BlockTest, LiquidAndPlantBounds)
{
    // EXPECT_EQ compares floats exactly, so the sums below are done in float and in this order.
    // The inset shifts both ends the same way: y runs from about -0.09 to 0.91.
    float inset = 0.01f, drop = 0.1f;
    // Needs the four liquid ids to be consecutive, both waters before both lavas.
    for (int id = BLOCK_WATER; id <= BLOCK_STILL_LAVA; id++) {
        const BlockType* t = blockTypes[id];
        EXPECT_EQ(t->x0, 0.0f + inset);
        EXPECT_EQ(t->x1, 1.0f + inset);
        EXPECT_EQ(t->y0, 0.0f - drop + inset);
        EXPECT_EQ(t->y1, 1.0f - drop + inset);
        EXPECT_EQ(t->renderLayer, id <= BLOCK_STILL_WATER ? 1u : 0u);
        EXPECT_EQ(t->tickDelay, id <= BLOCK_STILL_WATER ? 0u : 5u);
        EXPECT_EQ(t->tickRandomly, (id == BLOCK_WATER || id == BLOCK_LAVA) ? 1 : 0);
    }
    EXPECT_EQ(blockTypes[BLOCK_SAPLING]->x0, 0.1f);
    EXPECT_EQ(blockTypes[BLOCK_SAPLING]->y1, 0.8f);
    EXPECT_EQ(blockTypes[BLOCK_FLOWER_1]->y1, 0.6f);
    EXPECT_EQ(blockTypes[BLOCK_MUSHROOM_2]->y1, 0.4f);
    EXPECT_EQ(blockTypes[BLOCK_LEAVES]->particleGravity, 0.4f);
    EXPECT_EQ(blockTypes[BLOCK_BASE_ROCK]->hardness, 19980u);
}

TEST_F(BlockTest, DropCountsAndDroppedIds)
{
    struct Case {
        // least and most must both actually occur within the 2000 draws, not merely bound them.
        int id, dropped, least, most;
    } cases[] = {
        {BLOCK_STONE, 4, 1, 1},   {BLOCK_HARD_CUBE, 4, 1, 1}, {BLOCK_GRASS, 3, 1, 1},
        {BLOCK_LEAVES, 6, 0, 1},  {BLOCK_LOG, 5, 3, 5},       {BLOCK_ORE_1, 41, 1, 3},
        {BLOCK_ORE_2, 42, 1, 3},  {BLOCK_ORE_3, 44, 1, 3},    {BLOCK_DOUBLE_SLAB, 44, 1, 1},
        {BLOCK_SLAB, 44, 1, 1},   {BLOCK_WATER, 8, 0, 0},     {BLOCK_STILL_LAVA, 11, 0, 0},
        {BLOCK_TNT, 46, 0, 0},    {BLOCK_DECOR_2, 47, 0, 0},  {BLOCK_SAND, 12, 1, 1},
        {BLOCK_SAPLING, 6, 1, 1},
    };
    // All cases share this one sequence, so adding or reordering cases changes the numbers that
    // later ones draw.
    Random_setSeed(Block_random(), 7);
    for (auto& c : cases) {
        const BlockType* t = blockTypes[c.id];
        EXPECT_EQ(Block_getDroppedId(c.id), c.dropped) << c.id;
        int lo = 1000, hi = -1, total = 0;
        for (int i = 0; i < 2000; i++) {
            int n = t->getDropCount(t);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            total += n;
        }
        EXPECT_EQ(lo, c.least) << c.id;
        EXPECT_EQ(hi, c.most) << c.id;
        if (c.id == BLOCK_LEAVES) {  // a sapling about one time in ten
            // A leaf drop is 0 or 1, so total counts the saplings: about 200 expected, with 60 of
            // slack either way.
            EXPECT_GT(total, 140);
            EXPECT_LT(total, 260);
        }
    }
}

TEST_F(BlockTest, SelectableBlocks)
{
    // The set drops duplicates, so a size of 42 proves that many distinct entries.
    std::set<int> ids(selectableBlocks, selectableBlocks + SELECTABLE_BLOCK_COUNT);
    EXPECT_EQ(ids.size(), 42u);
    // 49 records less these seven give the 42 above.
    for (int left : {2, 7, 8, 9, 10, 11, 43}) EXPECT_FALSE(ids.count(left)) << left;
    EXPECT_EQ(selectableBlocks[0], 1);
    EXPECT_EQ(selectableBlocks[41], 49);
}

TEST_F(BlockTest, StepSoundsVaryByTheSharedRandom)
{
    EXPECT_STREQ(stepSounds[blockTypes[BLOCK_GRASS]->stepSound].name, "grass");
    EXPECT_STREQ(stepSounds[blockTypes[BLOCK_GRAVEL]->stepSound].name, "gravel");
    EXPECT_STREQ(stepSounds[blockTypes[BLOCK_GLASS]->stepSound].name, "stone");
    EXPECT_EQ(stepSounds[blockTypes[BLOCK_GLASS]->stepSound].pitch, 2.0f);
    EXPECT_STREQ(stepSounds[blockTypes[BLOCK_LOG]->stepSound].name, "wood");
    EXPECT_STREQ(stepSounds[blockTypes[BLOCK_WATER]->stepSound].name, "-");
    // Seed 0 draws 0.73096776 first.
    Random_setSeed(Block_random(), 0);
    float f = 0.73096776f;
    EXPECT_FLOAT_EQ(StepSound_getVolume(1), 0.6f / (f * 0.4f + 1.0f) * 0.5f);
    // The volume call used up the first draw, so the seed is set again to give the pitch the same
    // f. The results are about 0.232 and 1.912.
    Random_setSeed(Block_random(), 0);
    EXPECT_FLOAT_EQ(StepSound_getPitch(5), 2.0f / (f * 0.2f + 0.9f));
}

}  // namespace
