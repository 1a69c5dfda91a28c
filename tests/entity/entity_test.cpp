// Entity physics besides Entity_move: input turned by the yaw, travel through
// air, water and lava, pushing, turning, placing at the spawn, block-map cells.
#include "entity_fixture.h"

#include <cmath>
#include <memory>

#include "entity/entity_tables.h"
#include "entity/player.h"

using EntityPhysics = EntityLevel;

TEST_F(EntityPhysics, MoveRelative)
{
    struct Case {
        float xa, za, yRot, xd, zd;
    };
    const float h = 0.1f / std::sqrt(2.0f);
    const Case cases[] = {
        {0.005f, 0.005f, 0.0f, 0.0f, 0.0f},  // |input| < 0.01: nothing
        {0.5f, 0.0f, 0.0f, 0.05f, 0.0f},     // short input is not scaled up
        {1.0f, 1.0f, 0.0f, h, h},            // diagonal: divided by its length
        {0.0f, -1.0f, 90.0f, 0.1f, 0.0f},    // forward at yaw 90 goes toward +x
        {0.0f, -1.0f, 180.0f, 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        Entity e = at(4.5f, 1.0f, 4.5f);
        e.yRot = c.yRot;
        Entity_moveRelative(&e, c.xa, c.za, 0.1f);
        EXPECT_NEAR(e.xd, c.xd, 1e-6) << c.xa << " " << c.za << " " << c.yRot;
        EXPECT_NEAR(e.zd, c.zd, 1e-6) << c.xa << " " << c.za << " " << c.yRot;
    }
}

TEST_F(EntityPhysics, TravelInAirWaterAndLava)
{
    fill(1, 1, 1, 4, 5, 4, BLOCK_STILL_WATER);
    fill(9, 1, 9, 12, 5, 12, BLOCK_STILL_LAVA);
    struct Case {
        const char* what;
        float x, feet, z;
        float xd, yd;
    };
    const Case cases[] = {
        {"air", 7.0f, 8.0f, 7.0f, 0.1f * 0.91f, -0.08f},
        {"water", 2.5f, 2.0f, 2.5f, 0.1f * 0.8f, -0.02f},
        {"lava", 10.5f, 2.0f, 10.5f, 0.1f * 0.5f, -0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity e = at(c.x, c.feet, c.z);
        e.xd = 0.1f;
        Mob_travel(&e, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(e.xd, c.xd);
        EXPECT_FLOAT_EQ(e.yd, c.yd);
    }
    // On the ground the friction is stronger and the input larger.
    Entity g = at(7.0f, 1.0f, 7.0f);
    g.onGround = 1;
    g.yd = -0.08f;
    Mob_travel(&g, 0.0f, -1.0f);
    EXPECT_NEAR(g.zd, -0.1f * 0.91f * 0.6f, 1e-7);
}

TEST_F(EntityPhysics, SwimmingAgainstALowEdgeClimbsOut)
{
    fill(0, 1, 0, 7, 1, 15, BLOCK_STILL_WATER);  // one layer of water
    struct Case {
        int wallTop;
        float yd;
    };
    for (Case c : {Case{1, 0.3f}, Case{2, -0.02f}}) {
        fill(8, 1, 0, 8, 2, 15, BLOCK_AIR);
        fill(8, 1, 0, 8, c.wallTop, 15, BLOCK_STONE);
        Entity e = at(7.65f, 1.5f, 4.5f);  // floating, 0.05 from the wall
        e.xd = 0.1f;
        Mob_travel(&e, 0.0f, 0.0f);
        EXPECT_TRUE(e.horizontalCollision);
        EXPECT_FLOAT_EQ(e.yd, c.yd) << c.wallTop;
    }
}

TEST_F(EntityPhysics, LiquidTests)
{
    fill(1, 1, 1, 4, 1, 4, BLOCK_WATER);
    struct Case {
        float feet;
        bool inWater;
    };
    // The box counts as in water only with its middle part (0.4 off each end) in it.
    for (Case c : {Case{1.0f, true}, Case{1.59f, true}, Case{1.61f, false}}) {
        Entity e = at(2.5f, c.feet, 2.5f);
        EXPECT_EQ(Entity_isInWater(&e), c.inWater) << c.feet;
        EXPECT_FALSE(Entity_isInLava(&e));
    }
    // Under water is decided at the eye (y + 0.12).
    Entity eye = at(2.5f, 1.0f, 2.5f);
    eye.y = 1.87f;
    EXPECT_TRUE(Entity_isUnderWater(&eye));
    eye.y = 1.89f;
    EXPECT_FALSE(Entity_isUnderWater(&eye));
    eye.y = 1.5f;
    EXPECT_FALSE(Entity_isFree(&eye, 0.0f, 0.0f, 0.0f));  // the water
    EXPECT_TRUE(Entity_isFree(&eye, 5.0f, 0.0f, 5.0f));
    EXPECT_FALSE(Entity_isFree(&eye, 5.0f, -0.5f, 5.0f));  // the floor
}

TEST_F(EntityPhysics, PushApart)
{
    struct Case {
        float bx, bz, pushthrough, push;
    };
    const Case cases[] = {
        {4.5f, 4.5f, 0.0f, 0.0f},                                // same x and z: nothing
        {4.55f, 4.5f, 0.0f, 0.0f},                               // closer than 0.1: nothing
        {5.5f, 4.5f, 0.0f, 0.05f},                               // 0.05 / distance
        {6.5f, 4.5f, 0.0f, 0.025f}, {5.5f, 4.5f, 0.5f, 0.025f},  // a's pushthrough weakens both pushes
    };
    for (const Case& c : cases) {
        Entity a = at(4.5f, 1.0f, 4.5f), b = at(c.bx, 1.0f, c.bz);
        a.pushthrough = c.pushthrough;
        Entity_push(&a, &b);
        EXPECT_FLOAT_EQ(a.xd, -c.push) << c.bx;
        EXPECT_FLOAT_EQ(b.xd, c.push) << c.bx;
        EXPECT_EQ(a.zd, 0.0f);
    }
}

TEST_F(EntityPhysics, PushEntitiesOnlyListedOverlappingOthers)
{
    EntityTables* tables = &world->entities;
    Player& player = world->player;
    player = Player{};
    Entity_initIn(&player.e, world.get());

    struct Mover {
        float x, feet;
        uint8_t listed, removed;
        bool pushed;
    };
    const Mover movers[] = {
        {5.0f, 1.0f, 1, 0, true},  {5.0f, 1.0f, 0, 0, false},  // not in the block map
        {5.0f, 1.0f, 1, 1, false},                             // removed
        {5.25f, 1.0f, 1, 0, true},                             // reached only by the 0.2 grown in x
        {5.0f, 2.9f, 1, 0, false},                             // above: the box is not grown in y
    };
    Entity* self = &tables->mobs[tables->mobCount++].e;
    Entity_initIn(self, world.get());
    Entity_setPos(self, 4.5f, 1.9f, 4.5f);
    for (const Mover& m : movers) {
        Entity* e = &tables->mobs[tables->mobCount++].e;
        Entity_initIn(e, world.get());
        Entity_setPos(e, m.x, m.feet + 0.9f, 4.5f);
        e->inBlockMap = m.listed;
        e->removed = m.removed;
    }
    Entity remote = at(4.0f, 1.0f, 4.5f);
    tables->networkPlayers[tables->networkPlayerCount++] = &remote;
    Entity_setPos(&player.e, 4.5f, 1.9f, 5.0f);
    player.e.inBlockMap = 0;  // the player is pushed even when unlisted

    Entity_pushEntities(self);
    for (int i = 0; i < 5; i++) EXPECT_EQ(tables->mobs[i + 1].e.xd > 0.0f, movers[i].pushed) << i;
    EXPECT_LT(remote.xd, 0.0f);
    EXPECT_GT(player.e.zd, 0.0f);
    // Pushed away from the two on +x, toward +x by the remote player, away from the player.
    EXPECT_LT(self->zd, 0.0f);
}

TEST_F(EntityPhysics, TurnClampsPitchAndIsNotInterpolated)
{
    Entity e = at(4.5f, 1.0f, 4.5f);
    e.xRot = e.xRotO = 80.0f;
    e.yRot = e.yRotO = 10.0f;
    Entity_turn(&e, 100.0f, -200.0f);  // pitch up by 30, yaw by 15
    EXPECT_FLOAT_EQ(e.xRot, 90.0f);
    EXPECT_FLOAT_EQ(e.xRotO, 90.0f);
    EXPECT_FLOAT_EQ(e.yRot, 25.0f);
    EXPECT_FLOAT_EQ(e.yRotO, 25.0f);
}

TEST_F(EntityPhysics, ResetPosRisesOutOfBlocks)
{
    fill(6, 1, 6, 6, 3, 6, BLOCK_STONE);
    level.rotSpawn = 45.0f;
    struct Case {
        int x, y, z;
        float expectY;
    };
    const Case cases[] = {
        {6, 1, 6, 5.0f},    // inside a 3-high pillar: raised until the box clears it
        {2, 2, 2, 2.0f},    // already free
        {-5, 2, 2, 19.0f},  // beside the level it is walled at every height: stops above the top
    };
    for (const Case& c : cases) {
        Level_setSpawn(&level, c.x, c.y, c.z, 45.0f);
        Entity e = at(0.0f, 0.0f, 0.0f);
        e.xd = e.yd = e.zd = 1.0f;
        e.xRot = 30.0f;
        Entity_resetPos(&e);
        EXPECT_FLOAT_EQ(e.x, c.x + 0.5f);
        EXPECT_FLOAT_EQ(e.y, c.expectY) << c.x;
        EXPECT_EQ(e.xd, 0.0f);
        EXPECT_EQ(e.yd, 0.0f);
        EXPECT_EQ(e.xRot, 0.0f);
        EXPECT_EQ(e.yRot, 45.0f);
    }
    // No spawn height: the position stays.
    Level_setSpawn(&level, 6, 0, 6, 0.0f);
    Entity e = at(3.5f, 4.0f, 3.5f);
    Entity_resetPos(&e);
    EXPECT_FLOAT_EQ(e.x, 3.5f);
}

TEST_F(EntityPhysics, BlockMapCells)
{
    // Cells are 16 blocks, clamped to the level: this level is a single cell.
    Level big{};
    Level_init(&big, 64, 32, 48);
    struct Case {
        float x, y, z;
        int cx, cy, cz;
    };
    const Case cases[] = {
        {17.0f, 40.0f, 5.0f, 1, 2, 0},
        {-3.0f, -20.0f, -0.5f, 0, 0, 0},
        {100.0f, 100.0f, 31.9f, 3, 2, 1},
    };
    for (const Case& c : cases) {
        Entity e;
        Entity_init(&e, &big);
        Entity_setPos(&e, c.x, c.y, c.z);
        int32_t cx, cy, cz;
        Entity_getBlockMapCell(&e, &cx, &cy, &cz);
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        EXPECT_EQ(cz, c.cz);
    }

    // The registered position decides, and an unlisted entity is listed again
    // only once it enters another cell.
    Entity e;
    Entity_init(&e, &big);
    Entity_setPos(&e, 5.0f, 5.0f, 5.0f);
    Entity_registerOldPos(&e);
    e.inBlockMap = 0;
    Entity_setPos(&e, 15.0f, 5.0f, 5.0f);
    Entity_registerOldPos(&e);  // only the first registration counts
    Entity_updateBlockMapCell(&e);
    EXPECT_FALSE(e.inBlockMap);
    EXPECT_EQ(e.xOld, 5.0f);
    Entity_setPos(&e, 17.0f, 5.0f, 5.0f);
    int32_t cx, cy, cz;
    Entity_getBlockMapCell(&e, &cx, &cy, &cz);
    EXPECT_EQ(cx, 0);
    Entity_updateBlockMapCell(&e);
    EXPECT_TRUE(e.inBlockMap);
    EXPECT_EQ(e.xOld, 17.0f);
    Entity_getBlockMapCell(&e, &cx, &cy, &cz);
    EXPECT_EQ(cx, 1);

    Entity small = at(15.0f, 15.0f, 15.0f);
    Entity_getBlockMapCell(&small, &cx, &cy, &cz);
    EXPECT_EQ(cx + cy + cz, 0);
    Level_destroy(&big);
}
