// Digging, clicking, placing and picking blocks through the tick's input step.
#include "game/block_editing.h"
#include "game/tick.h"
#include "game_fixture.h"

#include "entity/mob.h"

namespace {

// Feeds mouse input to the game's global state and checks what it does to tiles, hotbar, mobs and
// items. Each test sets the block or entity under the crosshair by hand with the aimAt helpers, so
// no real pick is needed. Game_clickMouse carries out a click at once, while press and
// Input_setButtonHeld take effect on the next input step. Tests that time digging also call
// Game_holdBackRepeats, so that repeated clicks do not mix in, and tests that loop over cases call
// reset() before each one.
class BlockEditing : public GameLevel {};

// Ticks of held digging until the block is gone (the first tick only takes
// the block under the crosshair), or -1 within the limit.
int ticksToBreak(GameLevel* f, int x, int y, int z, int limit)
{
    for (int t = 1; t <= limit; t++) {
        // Only the input step runs here and not a whole tick, so the tick count has to be moved on
        // by hand.
        game.tickCount++;
        Game_tickInput();
        if (Level_getTile(&game.world.level, x, y, z) == BLOCK_AIR) return t;
    }
    return -1;
}

}  // namespace

TEST_F(BlockEditing, HeldDiggingBreaksOnTheTickAfterHardnessTicks)
{
    // Stone takes one tick to become the block being dug, 20 ticks of progress and one more to
    // break, 22 in all. The sapling shows the lower end: even with no hardness it needs a second
    // tick.
    struct Case {
        int id;
        int ticks;  // counted from the tick that takes the block
    } cases[] = {{BLOCK_STONE, 1 + 21}, {BLOCK_GRASS, 1 + 13}, {BLOCK_WOOD, 1 + 31}, {BLOCK_SAPLING, 1 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        reset();
        Level_setTileNotifyNone(&game.world.level, 8, kFloorTop, 8, c.id);
        aimAt(8, kFloorTop, 8);
        Input_setButtonHeld(0, true);
        Game_holdBackRepeats();  // no repeated clicks, only digging
        EXPECT_EQ(ticksToBreak(this, 8, kFloorTop, 8, 100), c.ticks);
        // Breaking starts the delay before the next block and clears the progress, so nothing
        // carries over to another block.
        EXPECT_EQ(editing().breakDelay, 5);
        EXPECT_EQ(editing().breakProgress, 0);
    }
}

TEST_F(BlockEditing, TheNextBlockStartsFiveTicksAfterABreak)
{
    aimAt(8, kFloorTop, 8);
    Input_setButtonHeld(0, true);
    Game_holdBackRepeats();
    // 22 is the stone count of 1 + 21 from the table in the test above.
    ASSERT_EQ(ticksToBreak(this, 8, kFloorTop, 8, 100), 22);
    aimAt(9, kFloorTop, 8);
    // These five ticks bring the delay from 5 to 0. The sixth takes the new block, and the seventh
    // gives it its first progress.
    for (int t = 0; t < 5; t++) tick();
    EXPECT_EQ(editing().breakDelay, 0);
    EXPECT_EQ(editing().lastBreakX, 8) << "the delay ticks take no block";
    tick();
    EXPECT_EQ(editing().lastBreakX, 9);
    tick();
    EXPECT_EQ(editing().breakProgress, 1);
}

TEST_F(BlockEditing, ABlockThatTurnsSofterWhileDugBreaksAtOnce)
{
    aimAt(8, kFloorTop, 8);
    Input_setButtonHeld(0, true);
    Game_holdBackRepeats();
    // One tick takes the block and fifteen add progress.
    for (int t = 0; t < 16; t++) tick();
    ASSERT_EQ(editing().breakProgress, 15);
    Level_setTileNotifyNone(&game.world.level, 8, kFloorTop, 8, BLOCK_DIRT);  // hardness 10
    // The progress of 15 is already past what dirt needs, so the break must come from an at-least
    // comparison; waiting for an exact match would dig on for ever.
    tick();
    EXPECT_EQ(tile(8, kFloorTop, 8), BLOCK_AIR);
}

TEST_F(BlockEditing, ReleasingOrLookingAwayResetsTheDigging)
{
    aimAt(8, kFloorTop, 8);
    Input_setButtonHeld(0, true);
    Game_holdBackRepeats();
    for (int t = 0; t < 6; t++) tick();
    ASSERT_EQ(editing().breakProgress, 5);
    // The button is still held, so it is the missing target that resets the progress here.
    aimAtNothing();
    tick();
    EXPECT_EQ(editing().breakProgress, 0);
    aimAt(8, kFloorTop, 8);
    // Builds up new progress, so that the zero below comes from releasing the button and not from
    // the look away before.
    for (int t = 0; t < 3; t++) tick();
    Input_setButtonHeld(0, false);
    tick();
    EXPECT_EQ(editing().breakProgress, 0);
}

TEST_F(BlockEditing, BaseRockYieldsOnlyToUserType100)
{
    // 99 and 100 lie on either side of the limit, and 0 stands for an ordinary player.
    for (int userType : {0, 99, 100}) {
        SCOPED_TRACE(userType);
        reset();
        Level_setTileNotifyNone(&game.world.level, 8, kFloorTop, 8, BLOCK_BASE_ROCK);
        game.world.player.userType = (uint8_t)userType;
        aimAt(8, kFloorTop, 8);
        Game_clickMouse(0);
        EXPECT_EQ(tile(8, kFloorTop, 8), BLOCK_BASE_ROCK) << "too hard for a click";
        Input_setButtonHeld(0, true);
        Game_holdBackRepeats();
        // The limit has to lie above 1 + 19981 = 19982 ticks, or the break allowed to user type
        // 100 would be missed as well.
        int broke = ticksToBreak(this, 8, kFloorTop, 8, 20000);
        EXPECT_EQ(broke, userType >= 100 ? 1 + 19981 : -1);
    }
}

TEST_F(BlockEditing, LeftClickBreaksSoftBlocksAtOnceAndAirCoolsDown)
{
    Level_setTileNotifyNone(&game.world.level, 8, kFloorTop + 1, 8, BLOCK_FLOWER_1);
    aimAt(8, kFloorTop + 1, 8);
    // The press waits as an event and is carried out by the tick that follows.
    press(INPUT_MOUSE, 0);
    tick();
    EXPECT_EQ(tile(8, kFloorTop + 1, 8), BLOCK_AIR);
    EXPECT_TRUE(editing().swinging);

    aimAt(8, kFloorTop, 8);  // stone: dug, not clicked
    press(INPUT_MOUSE, 0);
    tick();
    EXPECT_EQ(tile(8, kFloorTop, 8), BLOCK_STONE);

    aimAtNothing();
    // A click that hits nothing sets the cool-down to 10, and the same tick then takes one off.
    press(INPUT_MOUSE, 0);
    tick();
    EXPECT_EQ(editing().attackCooldown, 9) << "10, less the tick's own count-down";
    Level_setTileNotifyNone(&game.world.level, 9, kFloorTop + 1, 9, BLOCK_FLOWER_2);
    aimAt(9, kFloorTop + 1, 9);
    Input_setButtonHeld(0, true);
    // The first of these ticks finds a cool-down of 9 and the ninth finds 1 and leaves 0, so all
    // nine clicks are dropped and the tenth, below, is the first to count.
    for (int t = 0; t < 9; t++) {
        press(INPUT_MOUSE, 0);
        tick();
    }
    EXPECT_EQ(tile(9, kFloorTop + 1, 9), BLOCK_FLOWER_2) << "clicks and digging wait for the cool-down";
    EXPECT_EQ(editing().attackCooldown, 0);
    press(INPUT_MOUSE, 0);
    tick();
    EXPECT_EQ(tile(9, kFloorTop + 1, 9), BLOCK_AIR);
}

TEST_F(BlockEditing, HeldRightButtonPlacesEveryFiveTicks)
{
    give(0, BLOCK_DIRT, 50);
    aimAt(8, kFloorTop, 8);
    press(INPUT_MOUSE, 1);
    Input_setButtonHeld(1, true);
    int placedAt[8], placed = 0;
    // 21 ticks cover placements at t = 0, 5, 10, 15 and 20. The second condition keeps placedAt
    // within its eight entries.
    for (int t = 0; t < 21 && placed < 8; t++) {
        tick();
        if (tile(8, kFloorTop + 1, 8) == BLOCK_DIRT) {
            placedAt[placed++] = game.tickCount;
            // The cell is emptied again, because a block left there would stop the next placement.
            Level_setTileNotifyNone(&game.world.level, 8, kFloorTop + 1, 8, BLOCK_AIR);
        }
    }
    ASSERT_EQ(placed, 5);  // the press, then every fifth tick
    for (int i = 1; i < placed; i++) EXPECT_EQ(placedAt[i] - placedAt[i - 1], 5);
    EXPECT_EQ(game.world.player.inventory.count[0], 45);
}

TEST_F(BlockEditing, PlacingNeedsAFreeReplaceableCellInsideTheLevel)
{
    // Only MOB and PLAYER change the set-up below; the other two say whether the target cell
    // itself is what decides.
    enum Occupant { NOTHING, BLOCK, MOB, PLAYER };
    struct Case {
        const char* name;
        int targetY;  // the cell above the hit block
        int there;
        Occupant occupant;
        bool placed;
    } cases[] = {
        {"air", kFloorTop + 1, BLOCK_AIR, NOTHING, true},
        {"water", kFloorTop + 1, BLOCK_WATER, NOTHING, true},
        {"still lava", kFloorTop + 1, BLOCK_STILL_LAVA, NOTHING, true},
        {"stone", kFloorTop + 1, BLOCK_STONE, BLOCK, false},
        {"a flower", kFloorTop + 1, BLOCK_FLOWER_1, BLOCK, false},
        {"a mob", kFloorTop + 1, BLOCK_AIR, MOB, false},
        {"the player", kFloorTop + 1, BLOCK_AIR, PLAYER, false},
        {"above the top", 16, BLOCK_AIR, NOTHING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        give(0, BLOCK_WOOD, 3);
        int hitY = c.targetY - 1;
        Level_setTileNotifyNone(&game.world.level, 8, hitY, 8, BLOCK_STONE);
        // The level is 16 high, so a target at y = 16 has no cell to fill and none to read back
        // later.
        if (c.targetY < 16) Level_setTileNotifyNone(&game.world.level, 8, c.targetY, 8, c.there);
        if (c.occupant == MOB) {
            Mob* m = &game.world.entities.mobs[game.world.entities.mobCount++];
            Entity_init(&m->e, &game.world.level);
            // The mob is put so that its body reaches into the target cell, which is air and would
            // otherwise accept the block.
            Entity_setPos(&m->e, 8.5f, c.targetY + 0.9f, 8.5f);
        }
        if (c.occupant == PLAYER) Entity_setPos(&game.world.player.e, 8.5f, c.targetY + 0.9f, 8.5f);
        aimAt(8, hitY, 8, FACE_TOP);
        Game_clickMouse(1);
        if (c.placed) {
            EXPECT_EQ(tile(8, c.targetY, 8), BLOCK_WOOD);
            EXPECT_EQ(game.world.player.inventory.count[0], 2);
            EXPECT_EQ(editing().itemHeight, 0.0f);
        } else {
            if (c.targetY < 16) {
                EXPECT_EQ(tile(8, c.targetY, 8), c.there);
            }
            EXPECT_EQ(game.world.player.inventory.count[0], 3) << "the hotbar keeps its block";
        }
    }
}

TEST_F(BlockEditing, PlacingOnEachFaceTakesTheNeighbourAcross)
{
    // Listed in face order: 0 and 1 are down and up, 2 and 3 are toward -z and +z, 4 and 5 toward
    // -x and +x.
    const int expect[6][3] = {{8, 7, 8}, {8, 9, 8}, {8, 8, 7}, {8, 8, 9}, {7, 8, 8}, {9, 8, 8}};
    for (int face = 0; face < 6; face++) {
        SCOPED_TRACE(face);
        reset();
        give(0, BLOCK_GLASS, 1);
        // Clears the space around the block, so that every neighbour can take the glass.
        fill(0, 4, 0, 15, 15, 15, BLOCK_AIR);
        Level_setTileNotifyNone(&game.world.level, 8, 8, 8, BLOCK_STONE);
        aimAt(8, 8, 8, face);
        Game_clickMouse(1);
        EXPECT_EQ(tile(expect[face][0], expect[face][1], expect[face][2]), BLOCK_GLASS);
    }
}

TEST_F(BlockEditing, MushroomsAreEatenNotPlaced)
{
    give(0, BLOCK_MUSHROOM_1, 2);
    game.world.player.e.health = 10;
    aimAt(8, kFloorTop, 8);
    Game_clickMouse(1);
    // The first kind of mushroom heals 5, from 10 to 15, and one of the two is used up.
    EXPECT_EQ(game.world.player.e.health, 15);
    EXPECT_EQ(game.world.player.inventory.count[0], 1);
    EXPECT_EQ(tile(8, kFloorTop + 1, 8), BLOCK_AIR);

    give(1, BLOCK_MUSHROOM_2, 1);
    game.world.player.inventory.selected = 1;
    // Healing leaves the player invulnerable for a while, which would hold off the harm of the
    // second mushroom.
    game.world.player.e.invulnerableTime = 0;
    Game_clickMouse(1);
    // The second kind costs 3 health, 15 - 3 = 12, and eating the last one empties its slot.
    EXPECT_EQ(game.world.player.e.health, 12);
    EXPECT_EQ(game.world.player.inventory.slots[1], -1);
}

TEST_F(BlockEditing, MiddleButtonPicksTheBlocksHotbarSlot)
{
    struct Case {
        const char* name;
        int id;  // block under the crosshair, -1 for no hit, -2 an entity
        int selected;
    } cases[] = {
        {"grass as dirt", BLOCK_GRASS, 2},
        {"double slab as slab", BLOCK_DOUBLE_SLAB, 3},
        {"base rock as stone", BLOCK_BASE_ROCK, 1},
        {"a block in no slot", BLOCK_GLASS, 5},
        {"nothing", -1, 5},
        {"an entity", -2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        give(1, BLOCK_STONE, 1);
        give(2, BLOCK_DIRT, 1);
        give(3, BLOCK_SLAB, 1);
        // Dirt is in slots 2 and 4, so the grass case also shows that the first matching slot
        // wins.
        give(4, BLOCK_DIRT, 1);
        // Starts on a slot used by none of the blocks above, so an unchanged selection can be told
        // from a picked one.
        game.world.player.inventory.selected = 5;
        if (c.id > 0) {
            Level_setTileNotifyNone(&game.world.level, 8, kFloorTop, 8, c.id);
            aimAt(8, kFloorTop, 8);
        } else if (c.id == -2) {
            // An entity hit carries no block: (0, 0, 0) is never looked at.
            Level_setTileNotifyNone(&game.world.level, 0, 0, 0, BLOCK_GRASS);
            aimAtEntity(&game.world.player.e);
        }
        press(INPUT_MOUSE, 2);
        tick();
        EXPECT_EQ(game.world.player.inventory.selected, c.selected);
    }
}

TEST_F(BlockEditing, ClicksHitMobsButNeverAStaleSlot)
{
    Mob* m = &game.world.entities.mobs[game.world.entities.mobCount++];
    Entity_init(&m->e, &game.world.level);
    m->e.isMob = 1;
    m->e.health = 20;
    Entity_setPos(&m->e, 3.5f, kFloorTop + 1.9f, 1.5f);
    aimAtEntity(&m->e);
    Game_clickMouse(0);
    // One click takes 4 health, 20 - 4 = 16.
    EXPECT_EQ(m->e.health, 16);

    // Another mob moves into the slot after a removal on a later tick of the
    // same frame: the pick no longer names it.
    m->e.invulnerableTime = 0;
    // The copy in slot 1 moves to slot 0 when that one is removed, so the old pick would point at
    // a live mob again.
    game.world.entities.mobs[1] = *m;
    game.world.entities.mobCount = 2;
    EntityTables_removeMob(&game.world.entities, 0);
    Game_clickMouse(0);
    // 12 here would mean that the click had hit the mob which moved into the slot.
    EXPECT_EQ(game.world.entities.mobs[0].e.health, 16);
}

TEST_F(BlockEditing, FreeOfEntitiesCountsOnlyListedEntities)
{
    AABB cell;
    // The box is exactly the cell (8, 4, 8), and the item below is put in its middle.
    AABB_set(&cell, 8, 4, 8, 9, 5, 9);
    EXPECT_TRUE(Game_isFreeOfEntities(&cell));
    Item* item = &game.world.entities.items[game.world.entities.itemCount++];
    Entity_init(&item->e, &game.world.level);
    Entity_setPos(&item->e, 8.5f, 4.5f, 8.5f);
    EXPECT_FALSE(Game_isFreeOfEntities(&cell));
    // An item with this flag at 0 stays in the table but no longer keeps the cell from being free.
    item->e.inBlockMap = 0;
    EXPECT_TRUE(Game_isFreeOfEntities(&cell));
}

TEST_F(BlockEditing, ABrokenBlockDropsItsItemAndFragments)
{
    Game_destroyBlock(8, kFloorTop, 8);
    EXPECT_EQ(tile(8, kFloorTop, 8), BLOCK_AIR);
    ASSERT_EQ(game.world.entities.itemCount, 1);
    // The item carries the id the block drops, which need not be its own: stone drops rubble, as
    // the last test shows.
    EXPECT_EQ(game.world.entities.items[0].resource, Block_getDroppedId(BLOCK_STONE));
    EXPECT_EQ(game.world.particles.layers[PARTICLE_LAYER_TERRAIN].count, 64);

    // Creative mode stops the item but not the fragments, which the total below confirms.
    game.world.level.creativeMode = 1;
    Game_destroyBlock(9, kFloorTop, 8);
    EXPECT_EQ(game.world.entities.itemCount, 1) << "nothing drops in creative mode";

    // Air breaks to air with nothing else.
    Game_destroyBlock(9, kFloorTop, 8);
    // Two real breaks give 64 + 64 = 128, so the third call added none. No tick runs in between,
    // so no fragment has expired.
    EXPECT_EQ(game.world.particles.layers[PARTICLE_LAYER_TERRAIN].count, 128);
}

TEST_F(BlockEditing, ThePlayerCollectsTheBlockItBrokeUnderItself)
{
    // The player stands on top of the block that is about to go and will fall one block into the
    // hole.
    Entity_setPos(&game.world.player.e, 8.5f, kFloorTop + 1.0f + 0.9f, 8.5f);
    Game_destroyBlock(8, kFloorTop, 8);
    ASSERT_EQ(game.world.entities.itemCount, 1);
    // Whole ticks are needed here, since the fall, the item's movement and its collection happen
    // outside the input step.
    for (int t = 0; t < 60; t++) Game_tick();  // no window: the atlas upload is skipped
    EXPECT_EQ(game.world.player.inventory.slots[0], BLOCK_RUBBLE);
    EXPECT_EQ(game.world.player.inventory.count[0], 1);
    EXPECT_EQ(game.world.entities.itemCount, 0) << "the item flew to the player and went";
    // The hole's floor is at height kFloorTop, and the eye is 1.62 above the feet.
    EXPECT_NEAR(game.world.player.e.y, kFloorTop + 1.62f, 0.01f) << "the eye of a player standing in the hole";
}
