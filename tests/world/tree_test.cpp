// Trees: the room check, the ground they need, and the shape they grow.
#include <gtest/gtest.h>

#include "world/block.h"
#include "world/level.h"

namespace {

class TreeTest : public ::testing::Test {
protected:
    Level level{};
    void SetUp() override
    {
        BlockTypes_init();
        reset();
    }
    void TearDown() override { Level_destroy(&level); }
    // A fresh 16-cube: grass at y = 3 everywhere, air above.
    void reset()
    {
        Level_init(&level, 16, 16, 16);
        for (int x = 0; x < 16; x++)
            for (int z = 0; z < 16; z++) Level_setTileNotifyNone(&level, x, 3, z, BLOCK_GRASS);
        Level_calcLightDepths(&level, 0, 0, 16, 16);
        // The fixed seed makes tree height and leaf corners repeat from run to run; a test that
        // wants variety sets its own seed after this.
        Random_setSeed(&level.random, 2024);
    }
    int count(int id)
    {
        int n = 0;
        for (int i = 0; i < 16 * 16 * 16; i++) n += level.blocks[i] == id;
        return n;
    }
};

TEST_F(TreeTest, GrowsATrunkOnDirtUnderACrownOfLeaves)
{
    for (int seed = 0; seed < 12; seed++) {
        SCOPED_TRACE(seed);
        reset();
        Random_setSeed(&level.random, seed);
        // The generator is copied before the tree grows, so the copy's first draw is the one that
        // decides the height.
        Random replay = level.random;
        // The height is 4 to 6. With h = 5 the trunk fills y = 4 to 8, top is 9, and the crown
        // covers y = 6 to 9.
        int h = Random_nextInt(&replay, 3) + 4, top = 4 + h;
        ASSERT_TRUE(Level_growTree(&level, 8, 4, 8));
        // The grass under the trunk turns into dirt.
        EXPECT_EQ(Level_getTile(&level, 8, 3, 8), BLOCK_DIRT);
        for (int y = 4; y < top; y++) EXPECT_EQ(Level_getTile(&level, 8, y, 8), BLOCK_LOG) << y;
        // The total equals the trunk, so no log stands anywhere else.
        EXPECT_EQ(count(BLOCK_LOG), h);
        for (int y = 4; y < 16; y++)
            for (int x = 0; x < 16; x++)
                for (int z = 0; z < 16; z++) {
                    // Trunk cells were checked above. At y = top the middle cell is not skipped,
                    // because a leaf caps the trunk there.
                    if (x == 8 && z == 8 && y < top) continue;
                    int id = Level_getTile(&level, x, y, z);
                    int dx = abs(x - 8), dz = abs(z - 8);
                    int dy = y - top;
                    if (dy < -3 || dy > 0) {
                        ASSERT_EQ(id, 0) << x << "," << y << "," << z;
                        continue;
                    }
                    // The two upper layers reach one block out and the two lower ones two blocks.
                    int radius = dy >= -1 ? 1 : 2;
                    bool corner = dx == radius && dz == radius;
                    // In the topmost layer the corners are always empty, which leaves a plus
                    // shape; in the three layers below, a corner may hold a leaf or nothing.
                    if (dx > radius || dz > radius || (corner && dy == 0)) {
                        ASSERT_EQ(id, 0) << x << "," << y << "," << z;
                    } else if (!corner) {
                        ASSERT_EQ(id, BLOCK_LEAVES) << x << "," << y << "," << z;
                    } else {
                        ASSERT_TRUE(id == 0 || id == BLOCK_LEAVES);  // half the lower corners
                    }
                }
    }
}

TEST_F(TreeTest, NeedsRoomGrassAndHeight)
{
    struct Case {
        const char* what;
        // An id of 0 means that no block is placed, as in the last two cases, where the position
        // of the trunk is the obstacle.
        int bx, by, bz, id;  // one block placed first
        int x, y, z;         // trunk base
    } cases[] = {
        {"a wall beside the crown", 10, 9, 8, BLOCK_STONE, 8, 4, 8},
        {"a block above the trunk", 8, 6, 8, BLOCK_GLASS, 8, 4, 8},
        {"a block on the base itself", 8, 4, 8, BLOCK_SAPLING, 8, 4, 8},
        {"dirt instead of grass", 8, 3, 8, BLOCK_DIRT, 8, 4, 8},
        {"the crown beyond the level's side", 0, 0, 0, 0, 1, 4, 8},
        {"too close to the top", 0, 0, 0, 0, 8, 11, 8},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        if (c.id) Level_setTileNotifyNone(&level, c.bx, c.by, c.bz, c.id);
        // The tree starting at y = 11 needs grass right below it, or it would be refused for its
        // ground and not for its height. Even the shortest trunk, 4 blocks, would put the crown's
        // top at 15, the level's last layer.
        if (c.y == 11) {
            for (int x = 0; x < 16; x++)
                for (int z = 0; z < 16; z++) Level_setTileNotifyNone(&level, x, 10, z, BLOCK_GRASS);
        }
        // The counts are taken before the attempt, so a tree that started to grow and then gave up
        // would show.
        int logsBefore = count(BLOCK_LOG), leavesBefore = count(BLOCK_LEAVES);
        EXPECT_FALSE(Level_growTree(&level, c.x, c.y, c.z));
        EXPECT_EQ(count(BLOCK_LOG), logsBefore);
        EXPECT_EQ(count(BLOCK_LEAVES), leavesBefore);
    }
}

}  // namespace
