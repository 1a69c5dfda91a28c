// The pick under the crosshair: reach, straight down, entities nearer or
// farther than the block, and the "nothing yet" rule of a zero distance.
#include <gtest/gtest.h>

#include "base/math_tables.h"
#include "entity/pick.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

namespace {

// What the shell keeps of a pick, as in the game record.
struct PickState {
    WorldSim world;
    HitResult hitResult;
    int noHit;
    Entity* pickedEntity;
};
PickState scene;

void pickNow()
{
    WorldSim* w = &scene.world;
    scene.noHit = Pick_underCrosshair(w, &w->player.e, 0.0f, &scene.hitResult, &scene.pickedEntity) ? 0 : 1;
}

class Pick : public ::testing::Test {
protected:
    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        WorldSim_init(&scene.world, nullptr);
        Level_init(&scene.world.level, 16, 16, 16);
        Level_calcLightDepths(&scene.world.level, 0, 0, 16, 16);
        Player_init(&scene.world.player, &scene.world);
    }
    void TearDown() override { WorldSim_destroy(&scene.world); }
    // The eye at (x, y, z) looking along yaw and pitch, not moving this tick.
    void eyeAt(float x, float y, float z, float yaw = 0.0f, float pitch = 0.0f)
    {
        Entity* e = &scene.world.player.e;
        Entity_setPos(e, x, y, z);
        e->yRot = yaw;
        e->xRot = pitch;
        Entity_beginTick(e);
    }
    Entity* mobAt(float x, float y, float z)
    {
        Mob* m = &scene.world.entities.mobs[scene.world.entities.mobCount++];
        Entity_initIn(&m->e, &scene.world);
        Entity_setPos(&m->e, x, y, z);
        return &m->e;
    }
};

}  // namespace

TEST_F(Pick, ReachIsFourBlocks)
{
    Level_setTileNotifyNone(&scene.world.level, 8, 8, 4, BLOCK_STONE);  // its +z face at z = 5
    struct Case {
        float eyeZ;
        bool hit;
    } cases[] = {{8.9f, true}, {9.1f, false}};
    for (const Case& c : cases) {
        eyeAt(8.5f, 8.5f, c.eyeZ);  // yaw 0 looks toward -z
        pickNow();
        EXPECT_EQ(scene.noHit == 0, c.hit) << c.eyeZ;
        if (c.hit) {
            EXPECT_EQ(scene.hitResult.kind, HIT_BLOCK);
            EXPECT_EQ(scene.hitResult.z, 4);
            EXPECT_EQ(scene.hitResult.face, FACE_SOUTH);
        }
    }
}

TEST_F(Pick, StraightDownAndUp)
{
    Level_setTileNotifyNone(&scene.world.level, 8, 5, 8, BLOCK_STONE);
    Level_setTileNotifyNone(&scene.world.level, 8, 11, 8, BLOCK_STONE);
    eyeAt(8.5f, 8.0f, 8.5f, 37.0f, 90.0f);
    pickNow();
    ASSERT_EQ(scene.noHit, 0);
    EXPECT_EQ(scene.hitResult.y, 5);
    EXPECT_EQ(scene.hitResult.face, FACE_TOP);
    eyeAt(8.5f, 8.0f, 8.5f, 200.0f, -90.0f);
    pickNow();
    ASSERT_EQ(scene.noHit, 0);
    EXPECT_EQ(scene.hitResult.y, 11);
    EXPECT_EQ(scene.hitResult.face, FACE_BOTTOM);
}

TEST_F(Pick, EntitiesNearerThanTheBlockWin)
{
    Level_setTileNotifyNone(&scene.world.level, 8, 8, 5, BLOCK_STONE);  // face at z = 6, 3 away
    eyeAt(8.5f, 8.5f, 9.0f);
    Entity* far = mobAt(8.5f, 8.5f, 4.0f);  // behind the block
    pickNow();
    EXPECT_EQ(scene.hitResult.kind, HIT_BLOCK);
    EXPECT_EQ(scene.pickedEntity, nullptr);

    Entity* near = mobAt(8.5f, 8.5f, 7.5f);  // between the eye and the block
    pickNow();
    EXPECT_EQ(scene.noHit, 0);
    EXPECT_EQ(scene.hitResult.kind, HIT_ENTITY);
    EXPECT_EQ(scene.pickedEntity, near);
    (void)far;

    near->inBlockMap = 0;  // unlisted entities are not picked
    pickNow();
    EXPECT_EQ(scene.hitResult.kind, HIT_BLOCK);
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
    scene.pickedEntity = nullptr;
    EXPECT_TRUE(Pick_entity(first, &search, start, end, &best, &scene.pickedEntity));
    EXPECT_EQ(best, 0.0f);
    EXPECT_TRUE(Pick_entity(second, &search, start, end, &best, &scene.pickedEntity));
    EXPECT_EQ(scene.pickedEntity, second);
    EXPECT_GT(best, 0.0f);
    // A farther one does not replace a real candidate.
    Entity* third = mobAt(8.5f, 8.5f, 5.0f);
    EXPECT_FALSE(Pick_entity(third, &search, start, end, &best, &scene.pickedEntity));
    EXPECT_EQ(scene.pickedEntity, second);
}
