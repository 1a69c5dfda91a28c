// The pick under the crosshair: reach, straight down, entities nearer or
// farther than the block, and the "nothing yet" rule of a zero distance.
#include <gtest/gtest.h>

#include "app/game.h"
#include "app/math_tables.h"
#include "render/frame.h"
#include "world/block.h"
#include "world/level.h"

namespace {

class Pick : public ::testing::Test {
protected:
    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        Level_init(&game.level, 16, 16, 16);
        Level_calcLightDepths(&game.level, 0, 0, 16, 16);
        Player_init(&game.player, &game.level);
        EntityTables_clear(&game.entities);
        entityTables = &game.entities;
    }
    void TearDown() override { Level_destroy(&game.level); }
    // The eye at (x, y, z) looking along yaw and pitch, not moving this tick.
    void eyeAt(float x, float y, float z, float yaw = 0.0f, float pitch = 0.0f)
    {
        Entity* e = &game.player.e;
        Entity_setPos(e, x, y, z);
        e->yRot = yaw;
        e->xRot = pitch;
        Entity_beginTick(e);
    }
    Entity* mobAt(float x, float y, float z)
    {
        Mob* m = &game.entities.mobs[game.entities.mobCount++];
        Entity_init(&m->e, &game.level);
        Entity_setPos(&m->e, x, y, z);
        return &m->e;
    }
};

}  // namespace

TEST_F(Pick, ReachIsFourBlocks)
{
    Level_setTileRaw(&game.level, 8, 8, 4, BLOCK_STONE);   // its +z face at z = 5
    struct Case { float eyeZ; bool hit; } cases[] = {{8.9f, true}, {9.1f, false}};
    for (const Case& c : cases) {
        eyeAt(8.5f, 8.5f, c.eyeZ);   // yaw 0 looks toward -z
        Game_pick(0.0f);
        EXPECT_EQ(game.noHit == 0, c.hit) << c.eyeZ;
        if (c.hit) {
            EXPECT_EQ(game.hitResult.kind, HIT_BLOCK);
            EXPECT_EQ(game.hitResult.z, 4);
            EXPECT_EQ(game.hitResult.face, FACE_SOUTH);
        }
    }
}

TEST_F(Pick, StraightDownAndUp)
{
    Level_setTileRaw(&game.level, 8, 5, 8, BLOCK_STONE);
    Level_setTileRaw(&game.level, 8, 11, 8, BLOCK_STONE);
    eyeAt(8.5f, 8.0f, 8.5f, 37.0f, 90.0f);
    Game_pick(0.0f);
    ASSERT_EQ(game.noHit, 0);
    EXPECT_EQ(game.hitResult.y, 5);
    EXPECT_EQ(game.hitResult.face, FACE_TOP);
    eyeAt(8.5f, 8.0f, 8.5f, 200.0f, -90.0f);
    Game_pick(0.0f);
    ASSERT_EQ(game.noHit, 0);
    EXPECT_EQ(game.hitResult.y, 11);
    EXPECT_EQ(game.hitResult.face, FACE_BOTTOM);
}

TEST_F(Pick, EntitiesNearerThanTheBlockWin)
{
    Level_setTileRaw(&game.level, 8, 8, 5, BLOCK_STONE);   // face at z = 6, 3 away
    eyeAt(8.5f, 8.5f, 9.0f);
    Entity* far = mobAt(8.5f, 8.5f, 4.0f);       // behind the block
    Game_pick(0.0f);
    EXPECT_EQ(game.hitResult.kind, HIT_BLOCK);
    EXPECT_EQ(game.pickedEntity, nullptr);

    Entity* near = mobAt(8.5f, 8.5f, 7.5f);      // between the eye and the block
    Game_pick(0.0f);
    EXPECT_EQ(game.noHit, 0);
    EXPECT_EQ(game.hitResult.kind, HIT_ENTITY);
    EXPECT_EQ(game.hitResult.entity, near);
    (void)far;

    near->inBlockMap = 0;                        // unlisted entities are not picked
    Game_pick(0.0f);
    EXPECT_EQ(game.hitResult.kind, HIT_BLOCK);
}

TEST_F(Pick, AZeroDistanceNeverBlocksALaterCandidate)
{
    eyeAt(8.5f, 8.5f, 9.0f);
    Entity* first = mobAt(8.5f, 8.5f, 8.0f);
    Entity* second = mobAt(8.5f, 8.5f, 6.0f);
    // The segment starts exactly on the first entity's grown front face.
    AABB grown;
    AABB_grow(&grown, &first->bb, 0.1f, 0.1f, 0.1f);
    const float start[3] = {8.5f, 8.5f, grown.z1};
    const float end[3] = {8.5f, 8.5f, grown.z1 - 4.0f};
    AABB search = {0, 0, 0, 16, 16, 16};
    float best = 0.0f;
    game.pickedEntity = nullptr;
    EXPECT_TRUE(Game_pickEntity(first, &search, start, end, &best));
    EXPECT_EQ(best, 0.0f);
    EXPECT_TRUE(Game_pickEntity(second, &search, start, end, &best));
    EXPECT_EQ(game.pickedEntity, second);
    EXPECT_GT(best, 0.0f);
    // A farther one does not replace a real candidate.
    Entity* third = mobAt(8.5f, 8.5f, 5.0f);
    EXPECT_FALSE(Game_pickEntity(third, &search, start, end, &best));
    EXPECT_EQ(game.pickedEntity, second);
}
