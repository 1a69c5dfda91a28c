// The world record: what each way of a new level coming in leaves behind, the
// rules that leave parts out of the tick, and the sounds reaching the mixer's
// hooks through an entity's own world.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "world/block.h"

namespace {

// What the sound hooks were asked, in order.
std::vector<const char*> heard;

// Runs a whole world record with recording hooks in place of a mixer: what the hooks are asked
// goes into heard, where the tests read it back. SetUp leaves the record without a built level, so
// a test first makes one with flatLevel() or Level_generateNew, then hands it over with
// WorldSim_levelIn, and only then places its own mobs and ticks. That order matters because the
// hand-over empties the entity tables and puts the player at the spawn.
class World : public ::testing::Test {
protected:
    std::unique_ptr<WorldSim> w = std::make_unique<WorldSim>();

    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        // The list is shared by the whole program and would otherwise still hold the calls of the
        // test before.
        heard.clear();
        EntitySoundHooks hooks{};
        // The hooks capture nothing, which is why the list they write to is not a member of the
        // fixture.
        hooks.playAtEntity = [](const char* name, Entity*, float, float) { heard.push_back(name); };
        hooks.moveSource = [](Entity*, Entity*) { heard.push_back("move"); };
        hooks.detachAll = [] { heard.push_back("detach"); };
        WorldSim_init(w.get(), &hooks);
    }
    void TearDown() override { WorldSim_destroy(w.get()); }

    // A 32 x 32 x 16 level, stone to y = 3, spawn in the middle.
    void flatLevel()
    {
        Level_init(&w->level, 32, 32, 16);
        // Stone at y = 0 to 3 makes y = 4 the first free layer, where the water of a later test
        // goes.
        for (int x = 0; x < 32; x++)
            for (int z = 0; z < 32; z++)
                for (int y = 0; y < 4; y++) Level_setTileNotifyNone(&w->level, x, y, z, BLOCK_STONE);
        // The tiles above are set without notifying anything, so the light depths are worked out
        // once for the whole area when the stone is in place.
        Level_calcLightDepths(&w->level, 0, 0, 32, 32);
        Level_setSpawn(&w->level, 16, 5, 16, 0.0f);
    }
    // Leftovers of an old level: a mob, a particle, a hurt player with an empty hotbar.
    void dirty()
    {
        ASSERT_TRUE(Mob_create(&w->entities.mobs[w->entities.mobCount++], MOB_PIG, w.get(), 3.5f, 5.0f, 3.5f));
        Particle p;
        SmokeParticle_init(&p, &w->level, 3.0f, 6.0f, 3.0f);
        ParticleEngine_add(&w->particles, &p);
        w->player.e.health = 3;
        // Both rules are set to the opposite of what the hand-over must restore: creativeMode back
        // to 0 and growTrees back to 1.
        w->level.creativeMode = 1;
        w->level.growTrees = 0;
    }
    int particleCount() const
    {
        return w->particles.layers[PARTICLE_LAYER_SHEET].count + w->particles.layers[PARTICLE_LAYER_TERRAIN].count;
    }
};

}  // namespace

TEST_F(World, EachWayOfANewLevelEmptiesTheOldOneAndPlacesThePlayer)
{
    struct Case {
        WorldLevelSource source;
        bool startingTnt;
    } cases[] = {
        {WORLD_LEVEL_GENERATED, true},
        {WORLD_LEVEL_LOADED, false},  // the file's player, or the caller's TNT, comes next
        {WORLD_LEVEL_FROM_SERVER, true},
    };
    for (const Case& c : cases) {
        flatLevel();
        dirty();
        heard.clear();
        const uint32_t removalsBefore = w->entities.removals;
        WorldSim_levelIn(w.get(), c.source, nullptr);
        EXPECT_EQ(heard.size(), 1u) << c.source;
        // EXPECT_EQ lets the test go on after a failure, so reading the first entry needs its own
        // guard.
        if (!heard.empty()) {
            EXPECT_STREQ(heard[0], "detach") << "no voice follows a slot of the emptied tables";
        }
        EXPECT_EQ(particleCount(), 0) << c.source;
        EXPECT_EQ(w->level.creativeMode, 0) << c.source;
        EXPECT_EQ(w->level.growTrees, 1) << c.source;
        EXPECT_EQ(w->player.e.health, 20) << c.source;
        EXPECT_EQ(w->player.e.world, w.get()) << c.source;
        // The spawn is block 16, and the player stands in its middle, at 16 + 0.5.
        EXPECT_FLOAT_EQ(w->player.e.x, 16.5f) << c.source;
        EXPECT_FLOAT_EQ(w->player.e.z, 16.5f) << c.source;
        EXPECT_EQ(w->player.inventory.slots[8] == BLOCK_TNT, c.startingTnt) << c.source;
        // A changed number tells whoever remembered a mob's slot that the slot may now hold
        // something else.
        EXPECT_NE(w->entities.removals, removalsBefore) << "the old pig's slot may hold another (" << c.source << ")";
        // A generated level gets new mobs during the same call, so an empty table is expected from
        // the other two sources only.
        if (c.source != WORLD_LEVEL_GENERATED) {
            EXPECT_EQ(w->entities.mobCount, 0) << c.source;
        }
    }
}

TEST_F(World, AGeneratedLevelGetsItsMobsAwayFromTheSpawn)
{
    LevelGenConfig config = LevelGenConfig_defaults();
    // A fixed seed gives the same terrain on every run.
    config.fixedSeed = 1;
    config.seed = 20260101;
    Level_generateNew(&w->level, 128, 128, 64, &config);
    WorldSim_levelIn(w.get(), WORLD_LEVEL_GENERATED, nullptr);
    ASSERT_GT(w->entities.mobCount, 0);
    for (int i = 0; i < w->entities.mobCount; i++) {
        const Entity* m = &w->entities.mobs[i].e;
        EXPECT_EQ(m->world, w.get());
        float dx = m->x - (float)w->level.xSpawn, dy = m->y - (float)w->level.ySpawn;
        float dz = m->z - (float)w->level.zSpawn;
        // Squared distances are compared, so the limit is 16 * 16 = 256. An offset of (10, 10, 5)
        // gives 225 and would fail.
        EXPECT_GE(dx * dx + dy * dy + dz * dz, 256.0f) << "mob " << i << " spawned within 16 blocks of the spawn";
    }
}

TEST_F(World, RulesLeaveTheirPartOutOfTheTick)
{
    flatLevel();
    WorldSim_levelIn(w.get(), WORLD_LEVEL_LOADED, nullptr);
    // Water on the floor spreads through the level's scheduled ticks; a pig and
    // the player stand in the air and fall through their own.
    struct Case {
        const char* what;
        // Each row after the first switches on a single rule: the first field stops the level's
        // scheduled ticks, the third the mobs, and the fourth the player.
        WorldRules rules;
        bool waterSpreads, pigFalls, playerFalls;
    } cases[] = {
        {"single-player", WorldRules{}, true, true, true},
        {"on a server", WorldRules{1, 0, 0, 0}, false, true, true},
        {"frozen crowd", WorldRules{0, 0, 1, 0}, true, false, true},
        {"still camera", WorldRules{0, 0, 0, 1}, true, true, false},
    };
    for (const Case& c : cases) {
        // The tables are emptied for each row, so the new pig lands in slot 0, which is the one
        // read after the ticks.
        WorldSim_levelIn(w.get(), WORLD_LEVEL_LOADED, nullptr);
        w->rules = c.rules;
        Level_setTileNotifyAllOffline(&w->level, 8, 4, 8, BLOCK_WATER);
        // The spread to x = 9 depends on this scheduled tick being run, so a world that leaves out
        // the level's ticks keeps that cell as air.
        Level_scheduleTick(&w->level, 8, 4, 8, BLOCK_WATER);
        Mob* pig = &w->entities.mobs[w->entities.mobCount++];
        ASSERT_TRUE(Mob_create(pig, MOB_PIG, w.get(), 24.5f, 12.0f, 24.5f));
        Entity_setPos(&w->player.e, 4.5f, 12.0f, 4.5f);
        // Both start at y = 12 with the floor's top at 4, so there is room to fall; the heights
        // are noted before the first tick.
        const float pigY = pig->e.y, playerY = w->player.e.y;
        for (int i = 0; i < 60; i++) WorldSim_tick(w.get());
        EXPECT_EQ(Level_getTile(&w->level, 9, 4, 8) != BLOCK_AIR, c.waterSpreads) << c.what;
        EXPECT_EQ(w->entities.mobs[0].e.y < pigY, c.pigFalls) << c.what;
        EXPECT_EQ(w->player.e.y < playerY, c.playerFalls) << c.what;
        // Builds the level again, so that water spread in this row is not mistaken for spreading
        // in the next.
        flatLevel();
    }
}

TEST_F(World, RemotePlayersTickInTheirTurnAndEntitySoundsGoThroughTheirWorld)
{
    flatLevel();
    WorldSim_levelIn(w.get(), WORLD_LEVEL_LOADED, nullptr);
    // A lambda without captures can reach a static but not an ordinary local. The static outlives
    // the test, so it is set to zero by hand.
    static int remoteTicks;
    remoteTicks = 0;
    w->remotePlayers = WorldRemotePlayers{nullptr, [](void*) { remoteTicks++; }};
    for (int i = 0; i < 3; i++) WorldSim_tick(w.get());
    EXPECT_EQ(remoteTicks, 3);

    // The hand-over above has already recorded its detach call, which would spoil the count below.
    heard.clear();
    Entity walker;
    Entity_initIn(&walker, w.get());
    EntitySound_playAtEntity("step.stone", &walker, 1.0f, 1.0f);
    // Entity_init gives this one a level but no world, so there are no hooks through which its
    // sound could go.
    Entity alone;
    Entity_init(&alone, &w->level);
    EntitySound_playAtEntity("step.stone", &alone, 1.0f, 1.0f);
    ASSERT_EQ(heard.size(), 1u) << "an entity outside a world is silent";
    EXPECT_STREQ(heard[0], "step.stone");
}
