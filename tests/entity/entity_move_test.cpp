// Entity_move: the y-x-z clip order, walls and corners, step-up with its slide
// offset, falls and their damage, and step sounds.
#include "entity_fixture.h"

#include <cmath>

#include "entity/mob.h"

using EntityMove = EntityLevel;

TEST_F(EntityMove, ClipsYThenXThenZ)
{
    struct Cell {
        int x, y, z;
    };
    struct Case {
        const char* what;
        Cell blocks[2];  // stone placed for this case (y 0: none)
        float x, feet, z, xa, ya, za;
        float x0, y0, z0;  // expected box corner afterwards
        bool horizontal, ground;
    };
    const Case cases[] = {
        // Falling diagonally past a block's edge: y goes first and drops fully,
        // then x meets the block's side.
        {"y before x", {{8, 1, 8}, {0, 0, 0}}, 7.5f, 2.1f, 8.5f, 0.5f, -0.5f, 0.0f, 7.4f, 1.6f, 8.2f, true, false},
        // Diagonally past a block's corner: x goes first and passes, so z is the
        // axis that meets the block.
        {"x before z", {{8, 1, 8}, {0, 0, 0}}, 7.5f, 1.0f, 7.5f, 0.5f, 0.0f, 0.5f, 7.7f, 1.0f, 7.4f, true, false},
        // Into the corner of two walls: stopped on both axes.
        {"corner", {{8, 1, 7}, {7, 1, 8}}, 7.5f, 1.0f, 7.5f, 0.5f, 0.0f, 0.5f, 7.4f, 1.0f, 7.4f, true, false},
        // Landing: stopped on y while falling.
        {"landing", {{0, 0, 0}, {0, 0, 0}}, 4.5f, 1.3f, 4.5f, 0.0f, -0.5f, 0.0f, 4.2f, 1.0f, 4.2f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(0, 1, 0, 15, 1, 15, BLOCK_AIR);
        for (const Cell& b : c.blocks)
            if (b.y > 0) fill(b.x, b.y, b.z, b.x, b.y, b.z, BLOCK_STONE);
        Entity e = at(c.x, c.feet, c.z);
        e.xd = c.xa;
        e.yd = c.ya;
        e.zd = c.za;
        Entity_move(&e, c.xa, c.ya, c.za);
        EXPECT_FLOAT_EQ(e.bb.x0, c.x0);
        EXPECT_FLOAT_EQ(e.bb.y0, c.y0);
        EXPECT_FLOAT_EQ(e.bb.z0, c.z0);
        EXPECT_EQ(e.horizontalCollision != 0, c.horizontal);
        EXPECT_EQ(e.onGround != 0, c.ground);
        EXPECT_EQ(e.collision != 0, c.horizontal || c.ground);
        if (c.ground) {
            EXPECT_EQ(e.yd, 0.0f);
        }
        // The position follows the box (heightOffset 0: y is the box bottom).
        EXPECT_FLOAT_EQ(e.x, (e.bb.x0 + e.bb.x1) / 2);
        EXPECT_FLOAT_EQ(e.y, e.bb.y0);
    }
}

TEST_F(EntityMove, SlidingAlongAWallKeepsTheFreeComponent)
{
    fill(8, 1, 0, 8, 3, 15, BLOCK_STONE);  // a wall across z at x = 8
    Entity e = at(7.5f, 1.0f, 4.5f);
    e.xd = 0.5f;
    e.zd = 0.3f;
    Entity_move(&e, 0.5f, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(e.bb.x1, 8.0f);
    EXPECT_FLOAT_EQ(e.z, 4.8f);
    EXPECT_EQ(e.xd, 0.0f);
    EXPECT_EQ(e.zd, 0.3f);
    EXPECT_TRUE(e.horizontalCollision);
    // Walked distance counts only what was really travelled: 0.2 in x, 0.3 in z.
    EXPECT_NEAR(e.walkDist, std::sqrt(0.2 * 0.2 + 0.3 * 0.3) * 0.6, 1e-6);
}

TEST_F(EntityMove, NoPhysicsPassesThroughBlocks)
{
    Entity e = at(4.5f, 1.0f, 4.5f);
    e.noPhysics = 1;
    e.heightOffset = 0.5f;
    Entity_move(&e, 0.0f, -3.0f, 0.0f);
    EXPECT_FLOAT_EQ(e.bb.y0, -2.0f);
    EXPECT_FLOAT_EQ(e.y, -1.5f);
    EXPECT_FALSE(e.onGround);
    EXPECT_EQ(e.walkDist, 0.0f);
}

// Walking from the floor into an obstacle at x = 8 with the given conditions.
TEST_F(EntityMove, StepUp)
{
    struct Case {
        const char* what;
        int obstacle;  // block at (8, 1, *)
        float footSize;
        float slide;  // ySlideOffset before the move
        bool onGround;
        float ya;
        bool climbs;
    };
    const Case cases[] = {
        {"slab with footSize 0.5", BLOCK_SLAB, 0.5f, 0.0f, true, 0.0f, true},
        {"slide just under 0.05", BLOCK_SLAB, 0.5f, 0.049f, true, 0.0f, true},
        {"slide at 0.05", BLOCK_SLAB, 0.5f, 0.05f, true, 0.0f, false},
        {"no feet", BLOCK_SLAB, 0.0f, 0.0f, true, 0.0f, false},
        {"jumping at it", BLOCK_SLAB, 0.5f, 0.0f, false, 0.42f, false},
        {"falling onto the floor counts as grounded", BLOCK_SLAB, 0.5f, 0.0f, false, -0.08f, true},
        {"a full block is too high", BLOCK_STONE, 0.5f, 0.0f, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(8, 1, 0, 8, 1, 15, c.obstacle);
        Entity e = at(7.5f, 1.0f, 4.5f, c.footSize);
        e.heightOffset = 1.62f;
        e.ySlideOffset = c.slide;
        e.onGround = c.onGround;
        Entity_move(&e, 0.4f, c.ya, 0.0f);
        if (c.climbs) {
            EXPECT_FLOAT_EQ(e.bb.y0, 1.5f);
            EXPECT_FLOAT_EQ(e.bb.x0, 7.6f);
            EXPECT_FALSE(e.horizontalCollision);
            // The eye stays where it was; the offset then decays by 0.4 per move.
            EXPECT_FLOAT_EQ(e.y, 1.5f + 1.62f - (c.slide + 0.5f));
            EXPECT_FLOAT_EQ(e.ySlideOffset, (c.slide + 0.5f) * 0.4f);
            Entity_move(&e, 0.0f, 0.0f, 0.0f);
            EXPECT_FLOAT_EQ(e.ySlideOffset, (c.slide + 0.5f) * 0.4f * 0.4f);
        } else {
            EXPECT_FLOAT_EQ(e.bb.x1, 8.0f);
            EXPECT_TRUE(e.horizontalCollision);
            EXPECT_FLOAT_EQ(e.ySlideOffset, c.slide * 0.4f);
        }
    }
}

TEST_F(EntityMove, SecondStepRefusedWhileSliding)
{
    fill(8, 1, 0, 8, 1, 15, BLOCK_SLAB);
    fill(9, 1, 0, 15, 1, 15, BLOCK_STONE);  // a second half-block rise behind the slab
    Entity e = at(7.5f, 1.0f, 4.5f, 0.5f);
    e.onGround = 1;
    Entity_move(&e, 0.4f, -0.08f, 0.0f);  // onto the slab
    ASSERT_FLOAT_EQ(e.bb.y0, 1.5f);
    int climbedAt = -1;
    for (int i = 1; i <= 4 && climbedAt < 0; i++) {
        Entity_move(&e, 0.4f, -0.08f, 0.0f);
        if (e.bb.y0 > 1.9f) climbedAt = i;
    }
    // 0.2 and 0.08 refuse; at 0.032 the second step is taken.
    EXPECT_EQ(climbedAt, 3);
}

class EntityFall : public EntityLevel {
protected:
    // A mob dropped from `height` above the floor in steps of 0.5.
    Entity dropMob(float height)
    {
        Entity e = at(4.5f, 1.0f + height, 4.5f);
        e.isMob = 1;
        e.health = e.lastHealth = 20;
        for (int i = 0; i < 40 && !e.onGround; i++) Entity_move(&e, 0.0f, -0.5f, 0.0f);
        return e;
    }
};

TEST_F(EntityFall, DamageAboveThreeBlocks)
{
    struct Case {
        float height;
        int health;
    };
    for (Case c : {Case{3.0f, 20}, Case{4.0f, 19}, Case{5.5f, 17}}) {
        Entity e = dropMob(c.height);
        EXPECT_TRUE(e.onGround);
        EXPECT_EQ(e.health, c.health) << c.height;
        EXPECT_EQ(e.fallDistance, 0.0f);
    }
    // A fall longer than an int can count still kills: the damage saturates.
    Entity e = at(4.5f, 1.25f, 4.5f);
    e.isMob = 1;
    e.health = e.lastHealth = 20;
    e.fallDistance = 1.0e10f;
    Entity_move(&e, 0.0f, -0.5f, 0.0f);
    EXPECT_TRUE(e.onGround);
    EXPECT_LE(e.health, 0);
}

TEST_F(EntityFall, FallDistanceGrowsAndResetsWithoutDamage)
{
    Entity e = at(4.5f, 9.0f, 4.5f);  // a plain entity takes no damage
    e.health = 20;
    Entity_move(&e, 0.0f, -1.5f, 0.0f);
    EXPECT_FLOAT_EQ(e.fallDistance, 1.5f);
    Entity_move(&e, 0.0f, 0.5f, 0.0f);  // rising does not undo it
    EXPECT_FLOAT_EQ(e.fallDistance, 1.5f);
    for (int i = 0; i < 20 && !e.onGround; i++) Entity_move(&e, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(e.fallDistance, 0.0f);
    EXPECT_EQ(e.health, 20);

    level.creativeMode = 1;
    Entity m = dropMob(6.0f);
    EXPECT_EQ(m.health, 20);
}

// Steps play only over a block: moving over air lets walkDist pass nextStep
// without advancing it. A step draws pitch and volume from the block random.
TEST_F(EntityMove, StepSounds)
{
    struct Case {
        const char* what;
        float feet;
        bool makeSound;
        int nextStep;
        int draws;
    };
    const Case cases[] = {
        {"on stone", 1.0f, true, 2, 2},
        {"over air", 6.0f, true, 1, 0},
        {"silent kind", 1.0f, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity e = at(2.5f, c.feet, 4.5f);
        e.makeStepSound = c.makeSound;
        Random before = *Block_random();
        Entity_move(&e, 2.0f, 0.0f, 0.0f);  // walkDist 1.2 passes nextStep 1
        EXPECT_FLOAT_EQ(e.walkDist, 1.2f);
        EXPECT_EQ(e.nextStep, c.nextStep);
        for (int i = 0; i < c.draws; i++) Random_nextFloat(&before);
        EXPECT_EQ(Block_random()->seed, before.seed);
    }
}
