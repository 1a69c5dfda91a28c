// The player's tick from held keys, death, the hotbar and the common mob tick.
#include "entity_fixture.h"

#include <cmath>
#include <limits>

#include "entity/mob.h"
#include "entity/player.h"

namespace {

// Ticks the player and loose mobs on the fixture's level and checks movement, death, healing,
// score and angles, then tries the hotbar's inventory without any level. Keys set with
// Player_setKey stay held over the following ticks until they are released, so a test sets them
// once and then ticks. The mobs here are locals outside the world's tables, so the tests call
// Mob_tick, Mob_hurt and Mob_die on them directly.
class PlayerTick : public EntityLevel {
protected:
    // Bound while the fixture is constructed, so the base class must already have made world by
    // then.
    Player& player = world->player;

    void SetUp() override
    {
        // The base set-up has to come first, because the player is placed in its level and the
        // ticks below need a floor to land on.
        EntityLevel::SetUp();
        Player_init(&player, world.get());
        Entity_setPos(&player.e, 8.5f, 1.0f + 0.9f, 8.5f);
        for (int t = 0; t < 5; t++) Player_tick(&player);  // settle on the floor
    }
};

}  // namespace

TEST_F(PlayerTick, OpposedKeysCancel)
{
    ASSERT_TRUE(player.e.onGround);
    Player_setKey(&player, PLAYER_KEY_FORWARD, true);
    Player_setKey(&player, PLAYER_KEY_BACK, true);
    Player_setKey(&player, PLAYER_KEY_LEFT, true);
    Player_setKey(&player, PLAYER_KEY_RIGHT, true);
    Player_setKey(&player, 7, true);  // ignored
    float x = player.e.x, z = player.e.z;
    for (int t = 0; t < 10; t++) Player_tick(&player);
    EXPECT_FLOAT_EQ(player.e.x, x);
    EXPECT_FLOAT_EQ(player.e.z, z);
    // Without the release the back key would still be held and would cancel the forward key set
    // next.
    Player_releaseAllKeys(&player);
    Player_setKey(&player, PLAYER_KEY_FORWARD, true);
    for (int t = 0; t < 10; t++) Player_tick(&player);
    EXPECT_LT(player.e.z, z - 0.5f) << "yaw 0 walks toward z - 1";
    EXPECT_GT(player.bob, 0.05f);
}

TEST_F(PlayerTick, JumpsFromTheGroundAndSwimsUpInWater)
{
    Player_setKey(&player, PLAYER_KEY_JUMP, true);
    Player_tick(&player);
    EXPECT_FALSE(player.e.onGround);
    float rising = player.e.yd;
    EXPECT_GT(rising, 0.3f) << "0.42 less one tick of gravity and drag";
    // The jump key is still held here, so a falling speed shows that the key alone does not start
    // a jump.
    Player_tick(&player);
    EXPECT_LT(player.e.yd, rising) << "no second jump in the air";
    EXPECT_LT(player.tilt, 0.0f);

    fill(0, 1, 0, 15, 4, 15, BLOCK_STILL_WATER);
    Entity_setPos(&player.e, 8.5f, 2.5f, 8.5f);
    // With the speed cleared, the key and the water are what is left to set yd: 0.04 * 0.8 - 0.02
    // = 0.012.
    player.e.xd = player.e.yd = player.e.zd = 0.0f;
    Player_tick(&player);
    // In water: +0.04 from the key, then the water's drag and sinking.
    EXPECT_NEAR(player.e.yd, 0.04f * 0.8f - 0.02f, 1e-5f);
}

TEST_F(PlayerTick, DeathDropsTheCameraAndTheDeadKeepTicking)
{
    Mob zombie{};
    Entity_init(&zombie.e, &level);
    Entity_setPos(&zombie.e, 10.5f, 1.9f, 8.5f);
    // 3 health against a damage of 5 makes the single hit below deadly.
    player.e.health = 3;
    Mob_hurt(&player.e, &zombie.e, 5);
    EXPECT_TRUE(player.e.dead);
    EXPECT_FLOAT_EQ(player.e.heightOffset, 0.1f);
    EXPECT_FLOAT_EQ(player.e.bbWidth, 0.2f);
    Player_setKey(&player, PLAYER_KEY_FORWARD, true);
    // A bob above zero together with a held forward key shows that the dead do not walk: the bob
    // fades away instead of being kept up.
    player.bob = 0.1f;
    // 40 ticks go well past the 21st, on which a dead mob is marked removed in a later test.
    for (int t = 0; t < 40; t++) Player_tick(&player);
    EXPECT_EQ(player.e.deathTime, 40);
    EXPECT_FALSE(player.e.removed) << "the player is never removed";
    EXPECT_LT(player.bob, 0.001f);
    EXPECT_NEAR(player.tilt, 0.0f, 0.001f);

    // Respawning has to undo the narrow box of 0.2 as well as the health and the death time.
    Player_respawn(&player);
    EXPECT_EQ(player.e.health, 20);
    EXPECT_EQ(player.e.deathTime, 0);
    EXPECT_FLOAT_EQ(player.e.bbWidth, 0.6f);
}

TEST_F(PlayerTick, HealingIsCappedAndNeverRaisesTheDead)
{
    player.e.health = 18;
    // 18 + 5 would be 23, so the cap of 20 applies.
    Mob_heal(&player.e, 5);
    EXPECT_EQ(player.e.health, 20);
    EXPECT_EQ(player.e.invulnerableTime, 10);
    player.e.health = 0;
    Mob_heal(&player.e, 5);
    EXPECT_EQ(player.e.health, 0);
}

TEST_F(PlayerTick, KillsScoreForThePlayerOrItsArrows)
{
    // The score depends on the kind killed, and byArrow chooses whether the killer passed in is
    // the player or an arrow that belongs to it.
    struct Case {
        int kind;
        bool byArrow;
        int score;
    } cases[] = {{MOB_ZOMBIE, false, 80}, {MOB_SKELETON, true, 120}, {MOB_CREEPER, false, 200},
                 {MOB_PIG, false, 10},    {MOB_SPIDER, true, 105},   {MOB_SHEEP, false, 10}};
    for (const Case& c : cases) {
        player.score = 0;
        Entity mob;
        Entity_init(&mob, &level);
        mob.typeId = c.kind;
        Entity arrow;
        Entity_init(&arrow, &level);
        // The arrow leads to the player through its owner, which is how the kill gets credited.
        arrow.owner = &player.e;
        Mob_die(&mob, c.byArrow ? &arrow : &player.e);
        EXPECT_EQ(player.score, c.score) << c.kind;
    }
    Entity mob, other;
    Entity_init(&mob, &level);
    Entity_init(&other, &level);
    mob.typeId = MOB_ZOMBIE;
    other.typeId = MOB_SKELETON;
    player.score = 0;
    // A killer that is neither the player nor owned by it scores nothing, and neither does a death
    // without a killer.
    Mob_die(&mob, &other);
    Mob_die(&mob, nullptr);
    EXPECT_EQ(player.score, 0);
}

TEST_F(PlayerTick, DeadMobsGoAfterTwentyTicksAndDrownFirst)
{
    Mob m{};
    Entity_init(&m.e, &level);
    m.e.isMob = 1;
    m.e.typeId = MOB_PIG;
    m.e.health = 0;
    Entity_setPos(&m.e, 4.5f, 1.9f, 4.5f);
    // The mob is dead from the start, so these twenty ticks use up its time and the 21st marks it
    // removed.
    for (int t = 0; t < 20; t++) Mob_tick(&m.e);
    EXPECT_FALSE(m.e.removed);
    Mob_tick(&m.e);
    EXPECT_TRUE(m.e.removed);

    fill(0, 1, 0, 15, 5, 15, BLOCK_STILL_WATER);
    Mob swimmer{};
    Entity_init(&swimmer.e, &level);
    swimmer.e.isMob = 1;
    swimmer.e.health = 20;
    swimmer.e.airSupply = 2;
    Entity_setPos(&swimmer.e, 4.5f, 2.5f, 4.5f);
    // Three ticks under water with air for two: the supply stops at 0 instead of going negative,
    // and 2 health are lost.
    for (int t = 0; t < 3; t++) Mob_tick(&swimmer.e);
    EXPECT_EQ(swimmer.e.airSupply, 0);
    EXPECT_EQ(swimmer.e.health, 18);
}

TEST_F(PlayerTick, AnglesFromFilesWrapInOneStep)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The previous angle moves to within half a turn of the current one, so a blend between them
    // takes the short way. 350 against 10 differs by 340 and becomes 350 - 360 = -10, while 90
    // against 100 stays.
    struct Case {
        float yRot, yRotO;
        float expectO;
        bool reset;  // a non-finite difference: the previous angle becomes the current
    } cases[] = {{10.0f, 350.0f, -10.0f, false},
                 {0.0f, 1.0e30f, 0.0f, false},
                 {5.0f, inf, 5.0f, true},
                 {5.0f, nan, 5.0f, true},
                 {100.0f, 90.0f, 90.0f, false}};
    for (const Case& c : cases) {
        Mob m{};
        Entity_init(&m.e, &level);
        m.e.isMob = 1;
        m.e.health = 20;
        Entity_setPos(&m.e, 4.5f, 1.9f, 4.5f);
        m.e.xo = m.e.x;
        m.e.zo = m.e.z;
        m.e.yRot = c.yRot;
        m.e.yRotO = c.yRotO;
        // At this size a float does not change when 360 is subtracted, so a loop taking off one
        // turn at a time would never end.
        m.e.yBodyRot = 1.0e30f;
        Mob_tick(&m.e);  // must come back, whatever the angles
        EXPECT_TRUE(std::isfinite(m.e.yBodyRot));
        EXPECT_LE(std::fabs(m.e.yBodyRot - m.e.yBodyRotO), 180.0f);
        // A comparison with NaN is false, so this also fails if a non-finite angle is left over.
        EXPECT_LE(std::fabs(m.e.yRot - m.e.yRotO), 180.0f);
        if (c.reset) {
            EXPECT_FLOAT_EQ(m.e.yRotO, c.yRot);
        } else if (c.yRotO < 1.0e20f) {
            // The row with 1e30 is held to the half-turn limit above and not to an exact angle.
            EXPECT_NEAR(m.e.yRotO, c.expectO, 1e-3f);
        }
    }
}

TEST(Inventory, KindsAndCountsHaveTheirLimits)
{
    Inventory inv;
    Inventory_init(&inv);
    // Ids of zero or below are refused and take no slot.
    EXPECT_FALSE(Inventory_addResource(&inv, 0));
    EXPECT_FALSE(Inventory_addResource(&inv, -3));
    for (int i = 0; i < 99; i++) ASSERT_TRUE(Inventory_addResource(&inv, BLOCK_STONE));
    EXPECT_FALSE(Inventory_addResource(&inv, BLOCK_STONE)) << "a 100th fails";
    EXPECT_EQ(inv.count[0], 99);
    // With the stone in slot 0 these eight kinds fill all nine slots in order, so id 4 sits in
    // slot 3, which the removal below empties.
    for (int id = 2; id <= 9; id++) ASSERT_TRUE(Inventory_addResource(&inv, id));
    EXPECT_FALSE(Inventory_addResource(&inv, 20)) << "a tenth kind fails";
    // Adding sets the slot's popTime to 5, and each inventory tick takes one off.
    EXPECT_EQ(inv.popTime[8], 5);
    Inventory_tick(&inv);
    EXPECT_EQ(inv.popTime[8], 4);

    EXPECT_TRUE(Inventory_removeResource(&inv, 4));
    EXPECT_EQ(inv.slots[3], -1) << "the last one empties the slot";
    EXPECT_EQ(inv.count[3], 0);
    EXPECT_FALSE(Inventory_removeResource(&inv, 4));
    EXPECT_TRUE(Inventory_addResource(&inv, 20)) << "into the emptied slot";
    EXPECT_EQ(inv.slots[3], 20);
}

TEST(Inventory, ScrollWrapsAndSelectFindsTheFirstSlot)
{
    Inventory inv;
    Inventory_init(&inv);
    // A positive delta lowers the index, and the nine slots form a ring: 0 - 1 wraps to 8, and 8 +
    // 1 wraps to 0.
    struct Case {
        int from, delta, to;
    } cases[] = {{0, +1, 8}, {8, -1, 0}, {4, +1, 3}, {4, -1, 5}, {4, 0, 4}};
    for (const Case& c : cases) {
        inv.selected = c.from;
        Inventory_scroll(&inv, c.delta);
        EXPECT_EQ(inv.selected, c.to);
    }
    inv.slots[2] = inv.slots[6] = BLOCK_DIRT;
    Inventory_selectId(&inv, BLOCK_DIRT);
    EXPECT_EQ(inv.selected, 2);
    // An id found in no slot leaves the selection where it was.
    Inventory_selectId(&inv, BLOCK_GLASS);
    EXPECT_EQ(inv.selected, 2);
    inv.selected = 40;  // from a file
    // An index outside the nine slots has to give -1 instead of reading past the array.
    EXPECT_EQ(Inventory_getSelected(&inv), -1);
}

TEST(Inventory, ReplaceSlotSwapsOrReplacesAndIgnoresBadIndices)
{
    Inventory inv;
    Inventory_init(&inv);
    inv.slots[0] = selectableBlocks[0];
    inv.count[0] = 7;
    inv.slots[1] = 40;
    inv.selected = 1;
    // The count of 7 stays with slot 0 although the id in that slot changes, since only the ids
    // trade places.
    Inventory_replaceSlot(&inv, 0);  // already in slot 0: the two swap ids
    EXPECT_EQ(inv.slots[1], selectableBlocks[0]);
    EXPECT_EQ(inv.slots[0], 40);
    EXPECT_EQ(inv.count[0], 7) << "counts stay";
    Inventory_replaceSlot(&inv, 5);
    EXPECT_EQ(inv.slots[1], selectableBlocks[5]);
    // One below the first index, the first one past the end, and one far outside.
    for (int bad : {-1, (int)SELECTABLE_BLOCK_COUNT, 1000}) {
        Inventory_replaceSlot(&inv, bad);
        EXPECT_EQ(inv.slots[1], selectableBlocks[5]);
    }
}
