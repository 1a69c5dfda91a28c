// Explosions: what a radius-4 blast removes and drops, TNT fuses, chain
// reactions, defusing, and the network-mode rule.
#include <gtest/gtest.h>

#include "entity/block_effects.h"
#include "entity/explosion.h"
#include "entity/primed_tnt.h"
#include "world/block.h"
#include "world_entities_fixture.h"

// Fires blasts into a 16^3 level and checks what they leave behind. A test fills a region with one
// block, calls Explosion_explode, then compares the tiles, the dropped items and the primed TNT
// table with numbers worked out apart from the blast code. Fuse tests step the TNT table through
// its own tick function and count the ticks until it is empty. The tables keep their contents
// between blasts, so the looping tests that expect drops or fuses clear them at the start of each
// round.
class Explosion : public WorldEntities {
protected:
    // Cells of the 16^3 level whose centres lie strictly inside the sphere.
    static int cellsInside(float x, float y, float z, float r)
    {
        int n = 0;
        for (int bx = 0; bx < 16; bx++)
            for (int by = 0; by < 16; by++)
                for (int bz = 0; bz < 16; bz++) {
                    float dx = bx + 0.5f - x, dy = by + 0.5f - y, dz = bz + 0.5f - z;
                    // A centre exactly r away does not count: from 8.5 with r = 4, cell 12 has its
                    // centre at 12.5, and 16 > 16 is false.
                    if (r * r > dx * dx + dy * dy + dz * dz) n++;
                }
        return n;
    }
    int count(int id)
    {
        int n = 0;
        for (int x = 0; x < 16; x++)
            for (int y = 0; y < 16; y++)
                for (int z = 0; z < 16; z++) n += Level_getTile(&level, x, y, z) == id;
        return n;
    }
    // Ticks the primed TNT table until it is empty; the number of ticks.
    int ticksUntilGone(int limit = 100)
    {
        // The table is ticked before it is looked at, so the result is the number of the tick that
        // emptied it. A result of -1 means it still held something after the last allowed tick.
        for (int i = 1; i <= limit; i++) {
            EntityTables_tickPrimedTnt(tables, PrimedTnt_tick);
            if (tables->primedTntCount == 0) return i;
        }
        return -1;
    }
};

TEST_F(Explosion, RadiusFourRemovesExactlyTheExplodableBlocksInsideItsSphere)
{
    const int spared[] = {BLOCK_STONE,   BLOCK_RUBBLE,  BLOCK_BASE_ROCK, BLOCK_ORE_1, BLOCK_ORE_2,
                          BLOCK_ORE_3,   BLOCK_METAL_1, BLOCK_METAL_2,   BLOCK_SLAB,  BLOCK_DOUBLE_SLAB,
                          BLOCK_DECOR_1, BLOCK_DECOR_3, BLOCK_HARD_CUBE};
    const int removed[] = {BLOCK_DIRT, BLOCK_WOOD,  BLOCK_STILL_WATER, BLOCK_LAVA,
                           BLOCK_SAND, BLOCK_GLASS, BLOCK_LEAVES};
    // The sphere spans 4.5 to 12.5 on each axis, so the level's edges cut nothing off the expected
    // count.
    const float cx = 8.5f, cy = 8.5f, cz = 8.5f;
    const int inside = cellsInside(cx, cy, cz, 4.0f);
    for (int id : spared) {
        fill(0, 0, 0, 15, 15, 15, id);
        Explosion_explode(world.get(), nullptr, cx, cy, cz, 4.0f);
        EXPECT_EQ(count(id), 16 * 16 * 16) << "id " << id;
        // The tables are not cleared in this loop, so a drop from one spared block would also fail
        // the rounds after it.
        EXPECT_EQ(tables->itemCount, 0) << "id " << id;
    }
    for (int id : removed) {
        EntityTables_clear(tables);
        fill(0, 0, 0, 15, 15, 15, id);
        Explosion_explode(world.get(), nullptr, cx, cy, cz, 4.0f);
        // The level was filled solid, so every air cell is one that the blast took.
        EXPECT_EQ(count(BLOCK_AIR), inside) << "id " << id;
        EXPECT_NE(Level_getTile(&level, 12, 8, 8), BLOCK_AIR) << "a centre exactly 4 away stays";
    }
}

TEST_F(Explosion, EachRemovedBlockDropsWithChanceThreeTenths)
{
    int removedCells = 0, drops = 0;
    for (int round = 0; round < 4; round++) {
        EntityTables_clear(tables);
        fill(0, 0, 0, 15, 15, 15, BLOCK_GRASS);
        Explosion_explode(world.get(), nullptr, 8.0f, 8.0f, 8.0f, 3.0f);
        // By the centre rule a radius of 3 around a cell corner holds 136 cells, so four rounds
        // give 544. About 163 drops are expected, and the bounds come to 81 and 244.
        removedCells += count(BLOCK_AIR);
        drops += tables->itemCount;
        for (int i = 0; i < tables->itemCount; i++) EXPECT_EQ(tables->items[i].resource, BLOCK_DIRT);
    }
    // About 0.3 of the cells, far from none and far from all.
    EXPECT_GT(drops, removedCells * 15 / 100);
    EXPECT_LT(drops, removedCells * 45 / 100);
}

TEST_F(Explosion, InNetworkModeNothingIsRemovedDroppedOrPrimed)
{
    // The farthest TNT centres are the cube's corners, about 3.46 from the blast, so all 125 lie
    // within reach.
    fill(6, 1, 6, 10, 5, 10, BLOCK_TNT);
    level.networkMode = 1;
    Explosion_explode(world.get(), nullptr, 8.5f, 3.5f, 8.5f, 4.0f);
    EXPECT_EQ(count(BLOCK_TNT), 125);
    EXPECT_EQ(tables->primedTntCount, 0);
    EXPECT_EQ(tables->itemCount, 0);
}

TEST_F(Explosion, TntCaughtInABlastExplodesOnItsSixthToFifteenthTick)
{
    for (int round = 0; round < 40; round++) {
        EntityTables_clear(tables);
        // Each round needs a new block, because the blast turned the last one into a primed
        // entity. Forty rounds sample the random fuse.
        fill(8, 1, 8, 8, 1, 8, BLOCK_TNT);
        Explosion_explode(world.get(), nullptr, 9.5f, 1.5f, 8.5f, 2.0f);
        ASSERT_EQ(tables->primedTntCount, 1);
        int life = tables->primedTnt[0].life;
        EXPECT_GE(life, 5);
        EXPECT_LE(life, 14);
        // The tick that finds the life at 0 is the one that explodes, so a life of 5 ends on the
        // sixth tick and 14 on the fifteenth.
        EXPECT_EQ(ticksUntilGone(), life + 1);
    }
}

TEST_F(Explosion, TntBrokenByThePlayerExplodesOnItsFortyFirstTick)
{
    Block_destroyEffect(blockTypes[BLOCK_TNT], world.get(), 8, 1, 8);
    ASSERT_EQ(tables->primedTntCount, 1);
    EXPECT_EQ(particles.layers[PARTICLE_LAYER_TERRAIN].count, 0);
    EXPECT_EQ(ticksUntilGone(), 41);
    // The blast: stone floor kept, 100 fragments of TNT, the smoke of its fuse.
    EXPECT_EQ(Level_getTile(&level, 8, 0, 8), BLOCK_STONE);
    EXPECT_GE(particles.layers[PARTICLE_LAYER_TERRAIN].count, 1);
}

TEST_F(Explosion, InCreativeModeTntVanishesOrBreaksIntoFragments)
{
    level.creativeMode = 1;
    fill(8, 1, 8, 8, 1, 8, BLOCK_TNT);
    Explosion_explode(world.get(), nullptr, 8.5f, 1.5f, 8.5f, 2.0f);
    EXPECT_EQ(Level_getTile(&level, 8, 1, 8), BLOCK_AIR);
    EXPECT_EQ(tables->primedTntCount, 0);
    Block_destroyEffect(blockTypes[BLOCK_TNT], world.get(), 8, 1, 8);
    EXPECT_EQ(tables->primedTntCount, 0);
    // An exact count of 64 also shows that the blast above threw no terrain fragments of its own.
    EXPECT_EQ(particles.layers[PARTICLE_LAYER_TERRAIN].count, 64);
}

TEST_F(Explosion, ADefusedTntNeverExplodes)
{
    PrimedTnt_spawn(world.get(), 8.5f, 1.5f, 8.5f, 3);
    tables->primedTnt[0].defused = 1;
    // Here -1 is the result wanted. Without the defusing, a life of 3 would end on the fourth
    // tick.
    EXPECT_EQ(ticksUntilGone(200), -1);
    EXPECT_EQ(tables->primedTnt[0].life, 3);
}

TEST_F(Explosion, ATntStruckOnItsLastTickGivesTheItemAndDoesNotExplode)
{
    fill(7, 1, 7, 9, 1, 9, BLOCK_DIRT);
    PrimedTnt_spawn(world.get(), 8.5f, 2.5f, 8.5f, 0);
    PrimedTnt_hit(&tables->primedTnt[0], &player, true);
    EntityTables_tickPrimedTnt(tables, PrimedTnt_tick);
    EXPECT_EQ(tables->primedTntCount, 0);
    ASSERT_EQ(tables->itemCount, 1);
    EXPECT_EQ(tables->items[0].resource, BLOCK_TNT);
    // Dirt is explodable, so nine blocks left right under the TNT prove that no blast took place.
    EXPECT_EQ(count(BLOCK_DIRT), 9);
}

TEST_F(Explosion, HurtsByDistanceAndSparesTheSource)
{
    Mob* near = addMob(8.5f, 2.0f, 8.5f);
    Mob* source = addMob(9.0f, 2.0f, 8.5f);
    Mob* far = addMob(14.5f, 2.0f, 8.5f);
    Entity_setPos(&player.e, 10.5f, 2.0f, 8.5f);  // 2 away: r = 0.5
    // The source stands half a block from the centre, so only the source rule can leave it at 20.
    // The far mob is 6 away, past the radius.
    Explosion_explode(world.get(), &source->e, 8.5f, 2.0f, 8.5f, 4.0f);
    EXPECT_EQ(near->e.health, 20 - 16);
    EXPECT_EQ(source->e.health, 20);
    EXPECT_EQ(far->e.health, 20);
    EXPECT_EQ(player.e.health, 20 - 8);
}
