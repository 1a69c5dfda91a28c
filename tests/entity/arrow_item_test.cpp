// Arrows in flight and stuck, collection by their shooter; dropped items
// bouncing, lying their time and going into the hotbar.
#include <gtest/gtest.h>

#include <cmath>

#include "entity/arrow.h"
#include "entity/item.h"
#include "world/block.h"
#include "world_entities_fixture.h"

class Arrows : public WorldEntities {
protected:
    // Spawning appends, so the new arrow is in the last used slot. The pointer is good only while
    // the arrow keeps that slot, since removal fills a gap with the last entry.
    Arrow* shoot(Entity* owner, float x, float y, float z, float yRot, float xRot)
    {
        EXPECT_TRUE(Arrow_spawn(world.get(), owner, x, y, z, yRot, xRot, 1.2f));
        return &tables->arrows[tables->arrowCount - 1];
    }
    void tickArrows(int n = 1)
    {
        for (int i = 0; i < n; i++) EntityTables_tickArrows(tables, Arrow_tick);
    }
};

TEST_F(Arrows, FallsByTwoHundredthsOverItsSpeedPerTick)
{
    Arrow* a = shoot(&player.e, 8.5f, 10.0f, 2.5f, 0.0f, 0.0f);
    EXPECT_EQ(a->damage, 7);
    EXPECT_EQ(a->type, ARROW_PLAYER);
    float yd = a->e.yd;
    tickArrows();
    // Drag comes first, then the fall of 0.02 / 1.2, about 0.016667. Applying the drag to the fall
    // as well would be off by about 0.00003, well outside the tolerance of 0.000001.
    EXPECT_NEAR(a->e.yd - yd * 0.998f, -0.02f / 1.2f, 1e-6f);
    EXPECT_LT(a->e.y, 10.0f);
}

TEST_F(Arrows, SticksInAWallAndAMobsStuckArrowGoesAfterTwentyTicks)
{
    fill(8, 1, 10, 8, 15, 15, BLOCK_STONE);
    Mob* shooter = addMob(8.5f, 5.0f, 3.0f);
    Arrow* a = shoot(&shooter->e, 8.5f, 5.0f, 4.0f, 180.0f, 0.0f);  // toward +z
    EXPECT_EQ(a->type, ARROW_MOB);
    EXPECT_EQ(a->damage, 3);
    tickArrows(20);
    ASSERT_EQ(tables->arrowCount, 1);
    EXPECT_TRUE(a->hasHit);
    EXPECT_LE(a->e.bb.z1, 10.0f);
    EXPECT_EQ(a->e.xd, 0.0f);
    // The flight time is not fixed here, so the rest is worked out from the count so far: at 15,
    // four ticks bring it to 19 with the arrow still listed, and one more removes it.
    int stuckFor = a->stickTime;
    tickArrows(19 - stuckFor);
    EXPECT_EQ(tables->arrowCount, 1);
    tickArrows(1);
    EXPECT_EQ(tables->arrowCount, 0);
}

TEST_F(Arrows, TheShooterIsSafeForFiveTicksOthersAreNot)
{
    Mob* shooter = addMob(8.5f, 5.0f, 8.5f);
    AABB box = shooter->e.bb;
    // The last argument is the arrow's age in ticks. Its owner is passed over up to 5 and found
    // from 6 on, while with another owner the mob is found even at 1.
    EXPECT_EQ(Entity_findArrowHit(world.get(), &box, &shooter->e, 5), nullptr);
    EXPECT_EQ(Entity_findArrowHit(world.get(), &box, &shooter->e, 6), &shooter->e);
    EXPECT_EQ(Entity_findArrowHit(world.get(), &box, &player.e, 1), &shooter->e);
    AABB playerBox = player.e.bb;
    EXPECT_EQ(Entity_findArrowHit(world.get(), &playerBox, &player.e, 5), nullptr);
    EXPECT_EQ(Entity_findArrowHit(world.get(), &playerBox, &player.e, 6), &player.e);
}

TEST_F(Arrows, AnArrowThroughAMobHurtsItAndIsGone)
{
    Mob* target = addMob(8.5f, 5.0f, 6.0f);
    shoot(&player.e, 8.5f, 5.0f, 2.5f, 180.0f, 0.0f);
    tickArrows(5);
    EXPECT_EQ(tables->arrowCount, 0);
    EXPECT_EQ(target->e.health, 20 - 7);
}

TEST_F(Arrows, SixtyFourInFlightIsTheLimit)
{
    for (int i = 0; i < ARROW_CAPACITY; i++) Arrow_spawn(world.get(), &player.e, 8.5f, 10.0f, 8.5f, 0.0f, -90.0f, 1.2f);
    // Nothing is ticked in between, so no slot is freed, and a full table refuses the spawn
    // instead of overwriting an arrow.
    EXPECT_FALSE(Arrow_spawn(world.get(), &player.e, 8.5f, 10.0f, 8.5f, 0.0f, -90.0f, 1.2f));
    EXPECT_EQ(tables->arrowCount, ARROW_CAPACITY);
}

struct PickUp {
    const char* name;
    bool ownArrow;
    bool stuck;
    int carried;
    bool taken;
};

class ArrowPickUp : public Arrows, public ::testing::WithParamInterface<PickUp> {};

TEST_P(ArrowPickUp, OnlyTheShootersOwnStuckArrowsWhileItCarriesAtMost98)
{
    const PickUp& c = GetParam();
    Mob* other = addMob(12.5f, 2.0f, 12.5f);
    Arrow* a = shoot(c.ownArrow ? &player.e : &other->e, player.e.x + 0.8f, player.e.y - 1.0f, player.e.z, 0.0f, 0.0f);
    a->hasHit = c.stuck ? 1 : 0;
    player.arrows = c.carried;
    Player_pickUpArrows(&player);
    // Picking up marks the arrow and counts it at once; the arrow stays in its slot, so it can
    // still be read here. From 98 the count reaches 99, and at 99 nothing more is taken.
    EXPECT_EQ(a->taken != 0, c.taken);
    EXPECT_EQ(player.arrows, c.carried + (c.taken ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(All, ArrowPickUp,
                         ::testing::Values(PickUp{"OwnStuck", true, true, 20, true},
                                           PickUp{"OwnInFlight", true, false, 20, false},
                                           PickUp{"SomeoneElses", false, true, 20, false},
                                           PickUp{"At98", true, true, 98, true}, PickUp{"At99", true, true, 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Arrows, ATakenArrowFliesToItsTakerInThreeTicks)
{
    Arrow* a = shoot(&player.e, 5.5f, 2.0f, 2.5f, 0.0f, 0.0f);
    a->hasHit = 1;
    Arrow_startTake(a, &player.e);
    // Saved because each tick rewrites e.x; both fractions below are measured from this starting
    // point.
    float startX = a->e.x;
    tickArrows();
    // One ninth of the way on the first tick: (1/3)^2, not 0 in integers.
    EXPECT_NEAR(a->e.x, startX + (player.e.x - startX) / 9.0f, 1e-4f);
    tickArrows();
    EXPECT_NEAR(a->e.x, startX + (player.e.x - startX) * 4.0f / 9.0f, 1e-4f);
    // The third tick reaches (3/3)^2, the whole way, and the arrow leaves the table.
    tickArrows();
    EXPECT_EQ(tables->arrowCount, 0);
}

class Items : public WorldEntities {
protected:
    Item* drop(float x, float y, float z, int id)
    {
        Item_spawn(world.get(), x, y, z, id);
        return &tables->items[tables->itemCount - 1];
    }
    void tickItems(int n = 1)
    {
        for (int i = 0; i < n; i++) EntityTables_tickItems(tables, Item_tick);
    }
};

TEST_F(Items, BounceWithDecreasingHeight)
{
    Item* item = drop(8.5f, 4.0f, 8.5f, BLOCK_DIRT);
    item->e.xd = item->e.zd = 0.0f;
    std::vector<float> peaks;
    float prevY = item->e.y, prevRise = 1.0f;
    int landings = 0;
    for (int i = 0; i < 120; i++) {
        tickItems();
        float rise = item->e.y - prevY;
        // A peak is where rising ends. prevRise starts at 1 so that an immediate fall counts the
        // drop height as the first peak, and an item at rest, with a rise of 0, adds none.
        if (prevRise > 0.0f && rise <= 0.0f) peaks.push_back(prevY);
        if (item->e.onGround) landings++;
        prevY = item->e.y;
        prevRise = rise;
    }
    ASSERT_GE(peaks.size(), 3u);
    // Compares from the third peak against the second, and stops once a peak is down to 1.2, so
    // the last small hops need not shrink.
    for (size_t i = 2; i < peaks.size() && peaks[i - 1] > 1.2f; i++) EXPECT_LT(peaks[i], peaks[i - 1]);
    EXPECT_GE(landings, 3);
    EXPECT_NEAR(item->e.bb.y0, 1.0f, 0.01f);  // at rest on the floor
}

TEST_F(Items, LieForSixThousandTicks)
{
    drop(8.5f, 1.2f, 8.5f, BLOCK_DIRT);
    tickItems(5999);
    EXPECT_EQ(tables->itemCount, 1);
    tickItems(1);
    EXPECT_EQ(tables->itemCount, 0);
}

struct Hotbar {
    const char* name;
    int otherKinds;  // slots filled with other ids first
    int ownCount;    // dirt already carried, in the first free slot
    bool collected;
};

class ItemPickUp : public Items, public ::testing::WithParamInterface<Hotbar> {};

TEST_P(ItemPickUp, StaysOnTheGroundWhenTheHotbarCannotTakeIt)
{
    const Hotbar& c = GetParam();
    Inventory* inv = &player.inventory;
    for (int i = 0; i < c.otherKinds; i++) {
        inv->slots[i] = BLOCK_COLOURED_FIRST + i;
        inv->count[i] = 1;
    }
    if (c.ownCount > 0) {
        // otherKinds is also the index of the first free slot. A case with nine other kinds must
        // leave ownCount at 0, or this would write behind the last slot.
        inv->slots[c.otherKinds] = BLOCK_DIRT;
        inv->count[c.otherKinds] = c.ownCount;
    }
    Item* item = drop(player.e.x + 0.5f, player.e.bb.y0 + 0.2f, player.e.z, BLOCK_DIRT);
    Player_pickUpItems(&player);
    // Checked before the ticks, because a collected item is then removed and its slot no longer
    // holds it.
    EXPECT_EQ(item->taken != 0, c.collected);
    tickItems(3);
    EXPECT_EQ(tables->itemCount, c.collected ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(All, ItemPickUp,
                         ::testing::Values(Hotbar{"EmptyHotbar", 0, 0, true}, Hotbar{"EightOtherKinds", 8, 0, true},
                                           Hotbar{"NineOtherKinds", 9, 0, false}, Hotbar{"NinetyEightOwn", 0, 98, true},
                                           Hotbar{"NinetyNineOwn", 0, 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Inventory, AddResourceRejectsIdsThatAreNoBlock)
{
    Inventory inv;
    Inventory_init(&inv);
    EXPECT_FALSE(Inventory_addResource(&inv, 0));
    // An empty slot holds -1, so an id of -1 must not be matched against it as if it were a kind
    // already carried.
    EXPECT_FALSE(Inventory_addResource(&inv, -1));
    EXPECT_EQ(inv.slots[0], -1);
    EXPECT_TRUE(Inventory_addResource(&inv, BLOCK_DIRT));
    EXPECT_EQ(inv.count[0], 1);
    EXPECT_EQ(inv.popTime[0], 5);
}
