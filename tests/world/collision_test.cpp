// Boxes, the block boxes around a box, and the ray walk through the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/aabb.h"
#include "world/block.h"
#include "world/level.h"
#include "world/level_collision.h"

static void expectBox(const AABB& b, float x0, float y0, float z0, float x1, float y1, float z1)
{
    EXPECT_FLOAT_EQ(b.x0, x0);
    EXPECT_FLOAT_EQ(b.y0, y0);
    EXPECT_FLOAT_EQ(b.z0, z0);
    EXPECT_FLOAT_EQ(b.x1, x1);
    EXPECT_FLOAT_EQ(b.y1, y1);
    EXPECT_FLOAT_EQ(b.z1, z1);
}

TEST(AABB, MoveGrowExpand)
{
    const AABB unit = {0, 0, 0, 1, 1, 1};
    AABB out;
    AABB_move(&out, &unit, 1, 2, 3);
    expectBox(out, 1, 2, 3, 2, 3, 4);
    AABB_grow(&out, &unit, 0.5f, -0.25f, 0);
    expectBox(out, -0.5f, 0.25f, 0, 1.5f, 0.75f, 1);
    AABB_expand(&out, &unit, -2, 3, 0);
    expectBox(out, -2, 0, 0, 1, 4, 1);
    // The result may be the box itself.
    out = unit;
    AABB_expand(&out, &out, 0.5f, -0.5f, -1);
    expectBox(out, 0, -0.5f, -1, 1.5f, 1, 1);
}

TEST(AABB, TouchingFacesOnlyTouch)
{
    const AABB a = {0, 0, 0, 1, 1, 1};
    struct Case {
        AABB b;
        bool intersects;
        bool touches;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 2, 2, 2}, true, true}, {{0, 1, 0, 1, 2, 1}, false, true},  // resting on the top face
        {{1, 1, 1, 2, 2, 2}, false, true},                                             // sharing one corner
        {{1.01f, 0, 0, 2, 1, 1}, false, false},    {{0, -2, 0, 1, -0.01f, 1}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AABB_intersects(&a, &c.b), c.intersects);
        EXPECT_EQ(AABB_intersects(&c.b, &a), c.intersects);
        EXPECT_EQ(AABB_intersectsOrTouches(&a, &c.b), c.touches);
        EXPECT_EQ(AABB_intersectsOrTouches(&c.b, &a), c.touches);
    }
}

TEST(AABB, AxisClips)
{
    const AABB fixed = {2, 0, 0, 3, 1, 1};
    struct Case {
        AABB box;
        float amount;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1}, 5.0f, 1.0f},        // stops at the gap
        {{0, 0, 0, 1, 1, 1}, 0.5f, 0.5f},        // short of the box
        {{0, 0, 0, 1, 1, 1}, -5.0f, -5.0f},      // moving away
        {{4, 0, 0, 5, 1, 1}, -5.0f, -1.0f},      // from the other side
        {{0, 1, 0, 1, 2, 1}, 5.0f, 5.0f},        // only touching on y: no overlap
        {{0, 0, 1.5f, 1, 1, 2}, 5.0f, 5.0f},     // beside it on z
        {{2.5f, 0, 0, 3.5f, 1, 1}, 5.0f, 5.0f},  // already inside: not clipped
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(AABB_clipXCollide(&fixed, &c.box, c.amount), c.expected);

    // The same geometry turned onto y and z.
    const AABB fixedY = {0, 2, 0, 1, 3, 1}, boxY = {0, 0, 0, 1, 1, 1};
    EXPECT_FLOAT_EQ(AABB_clipYCollide(&fixedY, &boxY, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(AABB_clipYCollide(&fixedY, &boxY, -5.0f), -5.0f);
    const AABB fixedZ = {0, 0, -3, 1, 1, -2}, boxZ = {0, 0, 0, 1, 1, 1};
    EXPECT_FLOAT_EQ(AABB_clipZCollide(&fixedZ, &boxZ, -5.0f), -2.0f);
    EXPECT_FLOAT_EQ(AABB_clipZCollide(&fixedZ, &boxZ, 5.0f), 5.0f);
}

// A small level: a stone floor at y = 0, the rest air unless a test builds.
class LevelCollision : public ::testing::Test {
protected:
    Level level{};
    AABBList cubes{};

    void SetUp() override { makeLevel(16, 16, 16); }
    void TearDown() override
    {
        AABBList_free(&cubes);
        Level_destroy(&level);
    }
    void makeLevel(int w, int h, int d)
    {
        BlockTypes_init();
        Level_destroy(&level);
        level = Level{};
        Level_init(&level, w, h, d);
        for (int x = 0; x < w; x++)
            for (int z = 0; z < h; z++) Level_setTileNotifyNone(&level, x, 0, z, BLOCK_STONE);
    }
    int cubesFor(AABB box)
    {
        Level_getCubes(&level, &box, &cubes);
        return cubes.count;
    }
};

TEST_F(LevelCollision, TouchingBoxesAreCollected)
{
    Level_setTileNotifyNone(&level, 4, 3, 4, BLOCK_STONE);
    // Top face against the bottom of the block above: collected, yet no overlap.
    const AABB under = {4.2f, 1.2f, 4.2f, 4.8f, 3.0f, 4.8f};
    ASSERT_EQ(cubesFor(under), 1);
    expectBox(cubes.boxes[0], 4, 3, 4, 5, 4, 5);
    EXPECT_FALSE(AABB_intersects(&cubes.boxes[0], &under));
    // Cells run from the truncated minimum: a box standing exactly on the floor
    // does not reach the floor's cell, one reaching into it does.
    EXPECT_EQ(cubesFor({6.2f, 1.0f, 6.2f, 6.8f, 2.8f, 6.8f}), 0);
    EXPECT_EQ(cubesFor({6.2f, 0.999f, 6.2f, 6.8f, 2.8f, 6.8f}), 1);
}

TEST_F(LevelCollision, WalledAtTheSidesAndBelowOpenAbove)
{
    // Beyond x = 0: unit cubes at x = -1 for every y, above the floor too.
    EXPECT_EQ(cubesFor({-0.5f, 3.2f, 4.2f, 0.5f, 3.8f, 4.8f}), 1);
    expectBox(cubes.boxes[0], -1, 3, 4, 0, 4, 5);
    // Beyond the far sides and under the level.
    EXPECT_EQ(cubesFor({15.5f, 5.2f, 4.2f, 16.5f, 5.8f, 4.8f}), 1);
    EXPECT_EQ(cubesFor({4.2f, 3.2f, 15.5f, 4.8f, 3.8f, 16.5f}), 1);
    EXPECT_EQ(cubesFor({4.2f, -1.5f, 4.2f, 4.8f, -1.2f, 4.8f}), 1);
    // Above the top inside the level nothing, but beside it still walls.
    EXPECT_EQ(cubesFor({4.2f, 16.0f, 4.2f, 4.8f, 30.0f, 4.8f}), 0);
    EXPECT_EQ(cubesFor({-0.8f, 20.2f, 4.2f, -0.2f, 20.8f, 4.8f}), 1);
    // A negative whole-number side reaches one cell further, which touches.
    EXPECT_EQ(cubesFor({-1.0f, 3.2f, 4.2f, -0.5f, 3.8f, 4.8f}), 2);
}

TEST_F(LevelCollision, BlockShapes)
{
    Level_setTileNotifyNone(&level, 4, 1, 4, BLOCK_WATER);
    Level_setTileNotifyNone(&level, 5, 1, 4, BLOCK_FLOWER_1);
    Level_setTileNotifyNone(&level, 6, 1, 4, BLOCK_SLAB);
    Level_setTileNotifyNone(&level, 7, 1, 4, 60);  // an id without a block
    const AABB above = {4.1f, 1.1f, 4.1f, 7.9f, 1.9f, 4.9f};
    ASSERT_EQ(cubesFor(above), 1);
    expectBox(cubes.boxes[0], 6, 1, 4, 7, 1.5f, 5);
}

TEST_F(LevelCollision, ListGrowsPastSixteenInOrder)
{
    for (int x = 2; x < 5; x++)
        for (int y = 1; y < 4; y++)
            for (int z = 2; z < 5; z++) Level_setTileNotifyNone(&level, x, y, z, BLOCK_STONE);
    ASSERT_EQ(cubesFor({2.5f, 1.5f, 2.5f, 4.5f, 3.5f, 4.5f}), 27);
    EXPECT_GE(cubes.capacity, 27);
    // x outermost, z innermost.
    expectBox(cubes.boxes[0], 2, 1, 2, 3, 2, 3);
    expectBox(cubes.boxes[1], 2, 1, 3, 3, 2, 4);
    expectBox(cubes.boxes[3], 2, 2, 2, 3, 3, 3);
    expectBox(cubes.boxes[26], 4, 3, 4, 5, 4, 5);
}

TEST_F(LevelCollision, RayHitsTheFaceItEnters)
{
    Level_setTileNotifyNone(&level, 8, 4, 8, BLOCK_STONE);
    struct Case {
        float sx, sy, sz, ex, ey, ez;
        int face;
        float hx, hy, hz;
    };
    const Case cases[] = {
        {8.5f, 8.5f, 8.5f, 8.5f, 2.5f, 8.5f, FACE_TOP, 8.5f, 5.0f, 8.5f},
        {8.5f, 2.5f, 8.5f, 8.5f, 8.5f, 8.5f, FACE_BOTTOM, 8.5f, 4.0f, 8.5f},
        {4.5f, 4.5f, 8.5f, 12.5f, 4.5f, 8.5f, FACE_WEST, 8.0f, 4.5f, 8.5f},
        {12.5f, 4.5f, 8.5f, 4.5f, 4.5f, 8.5f, FACE_EAST, 9.0f, 4.5f, 8.5f},
        {8.5f, 4.5f, 4.5f, 8.5f, 4.5f, 12.5f, FACE_NORTH, 8.5f, 4.5f, 8.0f},
        {8.5f, 4.5f, 12.5f, 8.5f, 4.5f, 4.5f, FACE_SOUTH, 8.5f, 4.5f, 9.0f},
        {7.0f, 6.5f, 8.5f, 10.0f, 2.5f, 8.5f, FACE_TOP, 8.125f, 5.0f, 8.5f},  // diagonal onto the top
    };
    for (const Case& c : cases) {
        ClipHit hit{};
        ASSERT_TRUE(Level_clip(&level, c.sx, c.sy, c.sz, c.ex, c.ey, c.ez, &hit));
        EXPECT_EQ(hit.x, 8);
        EXPECT_EQ(hit.y, 4);
        EXPECT_EQ(hit.z, 8);
        EXPECT_EQ(hit.face, c.face);
        EXPECT_FLOAT_EQ(hit.hitX, c.hx);
        EXPECT_FLOAT_EQ(hit.hitY, c.hy);
        EXPECT_FLOAT_EQ(hit.hitZ, c.hz);
    }
}

TEST_F(LevelCollision, RaySkipsItsStartBlockAndLiquids)
{
    Level_setTileNotifyNone(&level, 8, 4, 8, BLOCK_STONE);
    // Starting inside the stone: the stone itself is never tested.
    EXPECT_FALSE(Level_clip(&level, 8.5f, 4.5f, 8.5f, 8.5f, 8.5f, 8.5f, nullptr));
    // An end inside the start block: nothing at all.
    EXPECT_FALSE(Level_clip(&level, 8.1f, 4.1f, 8.1f, 8.9f, 4.9f, 8.9f, nullptr));
    // Through water onto the floor below it.
    Level_setTileNotifyNone(&level, 3, 1, 3, BLOCK_STILL_WATER);
    Level_setTileNotifyNone(&level, 3, 2, 3, BLOCK_STILL_WATER);
    ClipHit hit{};
    ASSERT_TRUE(Level_clip(&level, 3.5f, 5.5f, 3.5f, 3.5f, -0.5f, 3.5f, &hit));
    EXPECT_EQ(hit.y, 0);
    EXPECT_EQ(hit.face, FACE_TOP);
    EXPECT_FLOAT_EQ(hit.hitY, 1.0f);
    // Not a number anywhere: no hit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Level_clip(&level, 3.5f, nan, 3.5f, 3.5f, -0.5f, 3.5f, nullptr));
    EXPECT_FALSE(Level_clipSegment(&level, 3.5f, 5.5f, 3.5f, 3.5f, 2.5f, 3.5f));
    EXPECT_TRUE(Level_clipSegment(&level, 3.5f, 5.5f, 3.5f, 3.5f, 0.5f, 3.5f));
}

TEST_F(LevelCollision, RayMeetsAFlowerOnlyOnItsBounds)
{
    Level_setTileNotifyNone(&level, 5, 1, 5, BLOCK_FLOWER_1);  // bounds 0.3..0.7, height 0.6
    ClipHit hit{};
    ASSERT_TRUE(Level_clip(&level, 2.5f, 1.3f, 5.5f, 8.5f, 1.3f, 5.5f, &hit));
    EXPECT_EQ(hit.face, FACE_WEST);
    EXPECT_FLOAT_EQ(hit.hitX, 5.3f);
    // Over its top and beside it the ray passes.
    EXPECT_FALSE(Level_clip(&level, 2.5f, 1.7f, 5.5f, 8.5f, 1.7f, 5.5f, nullptr));
    EXPECT_FALSE(Level_clip(&level, 2.5f, 1.3f, 5.9f, 8.5f, 1.3f, 5.9f, nullptr));
}

TEST_F(LevelCollision, RayGivesUpAfterTwentyOneBlocks)
{
    makeLevel(64, 16, 16);
    struct Case {
        int blockX;
        bool hit;
    };
    for (Case c : {Case{21, true}, Case{22, false}}) {
        Level_setTileNotifyNone(&level, c.blockX, 4, 8, BLOCK_STONE);
        EXPECT_EQ(Level_clip(&level, 0.5f, 4.5f, 8.5f, 60.5f, 4.5f, 8.5f, nullptr), c.hit) << c.blockX;
        Level_setTileNotifyNone(&level, c.blockX, 4, 8, BLOCK_AIR);
    }
}
