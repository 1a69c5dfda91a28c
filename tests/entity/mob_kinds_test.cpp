// The mob rules on small fixtures: the short invulnerability, kill credit,
// the creeper's strikes and blast, targets, shearing and grazing, despawning,
// spawning and explosion damage.
#include <cmath>
#include <memory>

#include "entity/ai.h"
#include "entity/entity_tables.h"
#include "entity/explosion.h"
#include "entity/mob_kinds.h"
#include "entity/player.h"
#include "entity_fixture.h"

namespace {

// Plays out small fights, blasts and spawns on a floor of blocks and checks health, targets, score
// and table counts. Mobs are placed in the world's table by add, with a seeded AI so that a run
// repeats, and are then stepped either singly through tickOne or all together through tick. Many
// tests set mobCount back to 0 between cases, which hands the same slots out again. A Mob pointer
// therefore names a slot, not a mob: after a reset or a removal it may refer to another one.
class MobWorld : public EntityLevel {
protected:
    EntityTables* t = &world->entities;
    Player* player = &world->player;

    void SetUp() override
    {
        EntityLevel::SetUp();
        Player_init(player, world.get());
        player->e.health = player->e.lastHealth = 1000;  // outlives any fight here
        // Far from everything unless a test brings it near.
        Entity_setPos(&player->e, 15.5f, 1.0f + 1.62f, 15.5f);
    }
    // A mob standing on the floor (feet at y = 1), listed in the table, its AI seeded.
    Mob* add(int kind, float x, float z, int64_t seed = 1)
    {
        Mob* m = &t->mobs[t->mobCount++];
        EXPECT_TRUE(Mob_create(m, kind, world.get(), x, 1.0f, z));
        // The AI lives in the same slot as its entity, and this is the link that Mob_spawn also
        // makes.
        m->e.ai = &m->ai;
        const MobKind* k = MobKind_get(kind);
        // The position is the middle of the box, so half the height puts the feet at 1: a kind 1.8
        // high is centred at 1.9 and reaches 2.8. Afterwards y alone moves to the kind's height
        // offset, and the box stays where it is.
        Entity_setPos(&m->e, x, 1.0f + k->bbHeight / 2.0f, z);
        m->e.y = 1.0f + k->heightOffset;
        Random_setSeed(&m->ai.random, seed);
        return m;
    }
    static void tickOne(Mob* m)
    {
        Entity_beginTick(&m->e);
        Mob_tick(&m->e);
    }
    // Going through the table also takes out mobs marked as removed. A mob stepped by tickOne
    // alone stays in its slot even when its removed flag is set.
    void tick() { EntityTables_tickMobs(t, tickOne); }
};

}  // namespace

TEST_F(MobWorld, InvulnerabilityCountsOnlyAStrongerHit)
{
    struct Hit {
        int32_t damage;
        // Ticks run since the previous hit, not since the first: the 7 in the second case lands 6
        // ticks after the opening 4.
        int ticksBefore;
    };
    struct Case {
        const char* what;
        std::vector<Hit> hits;
        // What is left of 20. Within the window a stronger hit replaces the earlier one instead of
        // adding to it: 3 and then 9 leaves 20 - 9 = 11, not 8.
        int32_t health;
    } cases[] = {
        {"a second hit of 4 within 10 ticks does nothing", {{4, 0}, {4, 5}}, 16},
        {"a later 7 counts from the health before the first hit", {{4, 0}, {4, 3}, {7, 3}}, 13},
        {"after 10 ticks a hit counts in full again", {{4, 0}, {4, 10}}, 12},
        {"a stronger hit at once", {{3, 0}, {9, 1}}, 11},
    };
    for (const Case& c : cases) {
        t->mobCount = 0;
        Mob* pig = add(MOB_PIG, 8.5f, 8.5f);
        for (const Hit& h : c.hits) {
            for (int i = 0; i < h.ticksBefore; i++) tickOne(pig);
            Mob_hurt(&pig->e, nullptr, h.damage);
        }
        EXPECT_EQ(pig->e.health, c.health) << c.what;
    }
}

TEST_F(MobWorld, KillsScoreForTheArrowsOwnerAndTheSkeletonsBurstIsThePlayers)
{
    // The player's arrow kills a zombie: 80 for the player.
    Mob* zombie = add(MOB_ZOMBIE, 4.5f, 4.5f);
    Arrow arrow;
    Arrow_init(&arrow, world.get(), &player->e, 4.5f, 3.0f, 8.0f, 0.0f, 0.0f, 1.0f);
    // 25 is more than a full health of 20, so one blow kills. The arrow is in no table and serves
    // just to lead from the damage to its owner.
    Mob_hurt(&zombie->e, &arrow.e, 25);
    EXPECT_EQ(player->score, 80);

    // A skeleton killed by a zombie scores nothing; 21 ticks later it bursts
    // into 4..9 arrows, all the player's.
    t->mobCount = 0;
    Mob* skeleton = add(MOB_SKELETON, 8.5f, 8.5f);
    Mob_hurt(&skeleton->e, &zombie->e, 25);
    EXPECT_EQ(player->score, 80);
    for (int i = 0; i < 20; i++) tick();
    EXPECT_EQ(t->arrowCount, 0);
    EXPECT_EQ(t->mobCount, 1);
    // The body stays in the table for 20 ticks without an arrow, and this tick both removes it and
    // releases the burst.
    tick();
    EXPECT_EQ(t->mobCount, 0);
    ASSERT_GE(t->arrowCount, 4);
    ASSERT_LE(t->arrowCount, 9);
    for (int i = 0; i < t->arrowCount; i++) EXPECT_EQ(t->arrows[i].e.owner, &player->e);
    // So a pig one of them kills scores for the player.
    Mob* pig = add(MOB_PIG, 3.5f, 3.5f);
    Mob_hurt(&pig->e, &t->arrows[0].e, 25);
    // The pig is worth 10, so the 80 from the zombie becomes 90.
    EXPECT_EQ(player->score, 90);
    EXPECT_GE(t->itemCount, 1);  // and drops its mushrooms
    EXPECT_LE(t->itemCount, 2);
}

TEST_F(MobWorld, CreeperDiesOnItsFourthStrikeAndBlowsUpTwentyTicksLater)
{
    Mob* creeper = add(MOB_CREEPER, 8.5f, 8.5f);
    Entity_setPos(&player->e, 8.5f, 1.0f + 0.9f, 9.6f);
    player->e.y = 1.0f + 1.62f;
    Mob* pig = add(MOB_PIG, 10.5f, 8.5f);   // 2 blocks from the creeper
    Mob* far = add(MOB_PIG, 14.5f, 14.5f);  // well outside the blast
    pig->e.inBlockMap = far->e.inBlockMap = 1;
    std::vector<int32_t> healthAtStrikes;
    int diedAt = -1;
    Entity* c = &creeper->e;
    // The limit ends the loop even if the creeper never strikes, and the assertion after it then
    // fails on diedAt still being -1.
    for (int tickNo = 0; tickNo < 4000 && diedAt < 0; tickNo++) {
        // Keep the creeper beside the player so that it keeps striking.
        Entity_setPos(c, 8.5f, 1.0f + 0.9f, 8.5f);
        c->y = 1.0f + 1.62f;
        c->xd = c->zd = 0.0f;
        // Just the creeper is ticked, so the pigs take no steps of their own before the blast.
        tickOne(creeper);
        if (c->attackTime == 5) healthAtStrikes.push_back(c->health);
        if (c->health <= 0) diedAt = tickNo;
    }
    ASSERT_GE(diedAt, 0);
    // Each strike costs the creeper 6 of its own health: 20, 14, 8, 2 and then -4, which kills it.
    EXPECT_EQ(healthAtStrikes, (std::vector<int32_t>{14, 8, 2, -4}));
    // Read after the last strike, so any later loss comes from the blast and not from the fight.
    int32_t playerBefore = player->e.health, pigBefore = pig->e.health;
    Mob* creeperSlot = creeper;
    // Lying where it fell, beside the player.
    auto hold = [&] {
        Entity_setPos(c, 8.5f, 1.0f + 0.9f, 8.5f);
        c->y = 1.0f + 1.62f;
        c->xd = c->zd = 0.0f;
        // The pig's walking input and speed are cleared before each tick so that it does not
        // wander out of the blast's radius of 4.
        pig->ai.xxa = pig->ai.yya = 0.0f;
        pig->e.xd = pig->e.zd = 0.0f;
    };
    for (int i = 0; i < 20; i++) {
        hold();
        tick();
    }
    EXPECT_EQ(creeperSlot->mobKind, MOB_CREEPER) << "still lying there after 20 ticks";
    EXPECT_EQ(player->e.health, playerBefore);
    hold();
    tick();
    // Gone, and everything within 4 blocks hurt (the table moved the last pig
    // into the creeper's slot).
    EXPECT_EQ(t->mobCount, 2);
    EXPECT_LT(player->e.health, playerBefore);
    int32_t pigAfter = -1, farAfter = -1;
    for (int i = 0; i < t->mobCount; i++) {
        // The removal shuffled the slots, so the pigs are told apart by place: one was held near x
        // = 10.5 and the other started at 14.5, with 13 between them.
        if (t->mobs[i].e.x < 13.0f) pigAfter = t->mobs[i].e.health;
        else farAfter = t->mobs[i].e.health;
    }
    EXPECT_LT(pigAfter, pigBefore);
    EXPECT_EQ(farAfter, 20);
}

TEST_F(MobWorld, HurtMobsTurnOnTheirAttackerButNeverOnTheirOwnKind)
{
    struct Case {
        int victim;
        int attacker;  // a mob kind, or -1 the player
        bool viaArrow;
        bool targets;
    } cases[] = {
        {MOB_ZOMBIE, MOB_ZOMBIE, false, false},
        {MOB_ZOMBIE, MOB_SKELETON, true, true},
        {MOB_SKELETON, MOB_SKELETON, true, false},
        {MOB_SPIDER, -1, false, true},
        {MOB_SPIDER, -1, true, true},
        {MOB_PIG, -1, false, false},
        {MOB_CREEPER, MOB_ZOMBIE, false, true},
    };
    for (const Case& c : cases) {
        t->mobCount = 0;
        Mob* victim = add(c.victim, 4.5f, 4.5f);
        Entity* by = c.attacker < 0 ? &player->e : &add(c.attacker, 7.5f, 4.5f)->e;
        victim = &t->mobs[0];
        Arrow arrow;
        Arrow_init(&arrow, world.get(), by, 7.5f, 3.0f, 4.5f, 0.0f, 0.0f, 1.0f);
        // A damage of 2 leaves the victim alive, so it can still pick a target.
        Mob_hurt(&victim->e, c.viaArrow ? &arrow.e : by, 2);
        // For an arrow the expected target is its owner, not the arrow. A pig gets none because
        // its kind does not attack.
        EXPECT_EQ(victim->ai.attackTarget, c.targets ? by : nullptr)
            << "victim " << c.victim << " hurt by " << c.attacker << (c.viaArrow ? "'s arrow" : "");
    }
}

TEST_F(MobWorld, ATargetThatDiesLivesOnAsItsGhostUntilDropped)
{
    Mob* zombie = add(MOB_ZOMBIE, 4.5f, 4.5f);
    Mob* skeleton = add(MOB_SKELETON, 8.5f, 4.5f);
    Arrow arrow;
    Arrow_init(&arrow, world.get(), &skeleton->e, 8.5f, 3.0f, 4.5f, 0.0f, 0.0f, 1.0f);
    Mob_hurt(&zombie->e, &arrow.e, 2);
    ASSERT_EQ(zombie->ai.attackTarget, &skeleton->e);
    Mob_hurt(&skeleton->e, nullptr, 25);
    // The skeleton is stepped alone. If the zombie ticked too, it could drop the dying target
    // before the removal that this test is about.
    for (int i = 0; i < 21; i++) {
        Entity_beginTick(&skeleton->e);
        Mob_tick(&skeleton->e);
    }
    ASSERT_TRUE(skeleton->e.removed);
    // Slot 1 is the skeleton's and may be given to another mob, so the removal has to point the
    // zombie's target at a ghost, which keeps the kind but not the hurt hook.
    EntityTables_removeMob(t, 1);
    Entity* ghost = zombie->ai.attackTarget;
    ASSERT_TRUE(EntityTables_isGhost(t, ghost));
    EXPECT_EQ(Mob_fromEntity(ghost), nullptr) << "a ghost is only a head, never a mob record";
    EXPECT_EQ(ghost->hurtHook, nullptr);
    EXPECT_EQ(ghost->typeId, MOB_SKELETON);
    // The zombie's next look at its target drops it.
    tickOne(zombie);
    EXPECT_NE(zombie->ai.attackTarget, ghost);
    EXPECT_EQ(Mob_fromEntity(&zombie->e), zombie);
    EXPECT_EQ(Mob_fromEntity(&player->e), nullptr);
}

TEST_F(MobWorld, ThePlayersOwnBlowShearsAWoollySheep)
{
    struct Case {
        const char* what;
        bool fur;
        bool byArrow;
        int32_t health;
        bool furAfter;
        int itemsMin, itemsMax;
    } cases[] = {
        {"woolly, struck by the player: shorn", true, false, 20, false, 1, 3},
        {"woolly, the player's arrow: hurt", true, true, 15, true, 0, 0},
        {"shorn, struck by the player: hurt", false, false, 15, false, 0, 0},
    };
    for (const Case& c : cases) {
        t->mobCount = 0;
        t->itemCount = 0;
        Mob* sheep = add(MOB_SHEEP, 4.5f, 4.5f);
        // Set by hand in both directions, because a newly created mob starts with fur.
        sheep->hasFur = c.fur ? 1 : 0;
        Arrow arrow;
        Arrow_init(&arrow, world.get(), &player->e, 4.5f, 3.0f, 8.0f, 0.0f, 0.0f, 1.0f);
        Mob_hurt(&sheep->e, c.byArrow ? &arrow.e : &player->e, 5);
        // Shearing uses up the blow, so health stays at 20. Otherwise the damage of 5 leaves 15.
        EXPECT_EQ(sheep->e.health, c.health) << c.what;
        EXPECT_EQ(sheep->hasFur != 0, c.furAfter) << c.what;
        EXPECT_GE(t->itemCount, c.itemsMin) << c.what;
        EXPECT_LE(t->itemCount, c.itemsMax) << c.what;
        for (int i = 0; i < t->itemCount; i++) EXPECT_EQ(t->items[i].resource, BLOCK_COLOURED_FIRST) << c.what;
    }
}

TEST_F(MobWorld, GrazingEatsTheGrassAfterSixtyTicksAndEndsEvenWhereItCannot)
{
    for (bool network : {false, true}) {
        t->mobCount = 0;
        fill(0, 0, 0, 15, 0, 15, BLOCK_GRASS);
        level.networkMode = network ? 1 : 0;
        Mob* sheep = add(MOB_SHEEP, 8.5f, 8.5f);
        int start = -1, end = -1;
        for (int i = 0; i < 400 && end < 0; i++) {
            tickOne(sheep);
            // Grazing starts at a random moment, so the first tick that shows it is noted, and
            // then the first one after it that no longer does.
            if (sheep->grazing && start < 0) start = i;
            if (start >= 0 && !sheep->grazing) end = i;
        }
        ASSERT_GE(start, 0) << "network " << network;
        ASSERT_GE(end, 0) << "a sheep never stays grazing; network " << network;
        // If grazing is first seen on tick 10, it has to be over by tick 71, also in network mode.
        EXPECT_LE(end - start, 61) << "network " << network;
        EXPECT_GE(sheep->graze, 0.0f);
        EXPECT_LE(sheep->graze, 1.0f);
    }
    level.networkMode = 0;
}

TEST_F(MobWorld, IdleMobsFarFromThePlayerDespawnOneTickIn800)
{
    struct Case {
        const char* what;
        float playerX;
        // Idle time set before each tick. The row with 599 stands for exactly 600 at the moment of
        // the check, which is not yet long enough.
        int32_t idle;
        int minRemoved, maxRemoved;
    } cases[] = {
        {"far and long idle", 15.5f, 601, 8, 40},  // 16000 ticks at 1/800: 20 expected
        {"near the player", 5.5f, 601, 0, 0},
        {"idle for exactly 600", 15.5f, 599, 0, 0},
    };
    for (const Case& c : cases) {
        Level_destroy(&level);
        Level_init(&level, 64, 16, 16);
        fill(0, 0, 0, 63, 0, 15, BLOCK_STONE);
        // The comparison counts as 0 or 1, so 15.5 becomes 55.5, 51 blocks from the pig, while 5.5
        // stays one block away. The level is rebuilt 64 long to hold the far position.
        Entity_setPos(&player->e, c.playerX + 40.0f * (c.playerX > 10.0f), 2.62f, 4.5f);
        t->mobCount = 0;
        Mob* pig = add(MOB_PIG, 4.5f, 4.5f, 20260101);
        int removed = 0, resets = 0;
        for (int i = 0; i < 16000; i++) {
            // Timer, flag and place are put back every round, which makes each of the 16000 ticks
            // a separate trial with the same odds.
            pig->ai.noActionTime = c.idle;
            pig->e.removed = 0;
            Entity_setPos(&pig->e, 4.5f, 1.6f, 4.5f);
            // Calling the AI directly means that a despawn just sets the flag, and the pig keeps
            // its slot for the next round.
            AI_tick(&pig->ai, &pig->e);
            if (pig->e.removed) removed++;
            if (pig->ai.noActionTime == 0) resets++;
        }
        EXPECT_GE(removed, c.minRemoved) << c.what;
        EXPECT_LE(removed, c.maxRemoved) << c.what;
        if (c.playerX < 10.0f) {
            EXPECT_GT(resets, 0) << "the timer starts again near the player";
        }
    }
}

TEST_F(MobWorld, SpawningKeepsAwayFromThePlayerTheEdgeRowSolidsAndLiquids)
{
    Level_destroy(&level);
    Level_init(&level, 64, 64, 16);
    fill(0, 0, 0, 63, 2, 63, BLOCK_STONE);    // ground, top at y = 3
    fill(0, 3, 40, 63, 6, 63, BLOCK_WATER);   // a lake over a third of it
    fill(0, 10, 0, 63, 10, 63, BLOCK_STONE);  // a roof: dark below, so spots count
    // Worked out once the roof is in place, so that the ground below counts as dark.
    Level_calcLightDepths(&level, 0, 0, 64, 64);
    Entity_setPos(&player->e, 20.5f, 4.62f, 20.5f);
    int32_t n = Mob_maybeSpawn(world.get(), 3000, &player->e, nullptr);
    EXPECT_EQ(n, t->mobCount);
    // Ensures that the loop below has enough mobs to mean something.
    EXPECT_GT(n, 50);
    for (int i = 0; i < t->mobCount; i++) {
        const Entity* e = &t->mobs[i].e;
        float dx = e->x - 20.5f, dy = e->y - 4.62f, dz = e->z - 20.5f;
        // 256 is 16 squared, so no mob may appear within 16 blocks of the player.
        EXPECT_GE(dx * dx + dy * dy + dz * dz, 256.0f) << "mob " << i;
        EXPECT_GE(e->z, 1.0f) << "never on row z = 0";
        // On ground with its top at 3, a y of 4 gives cell 3 here, which must be open, and cell 2
        // in the next check, which must be solid.
        EXPECT_FALSE(Level_isSolidTile(&level, (int)e->x, (int)(e->y - 0.5f), (int)e->z));
        EXPECT_TRUE(Level_isSolidTile(&level, (int)e->x, (int)(e->y - 1.5f), (int)e->z)) << "stands on ground";
    }

    // Where every spot is water or rock nothing spawns.
    t->mobCount = 0;
    fill(0, 3, 0, 63, 15, 63, BLOCK_WATER);
    // No player is passed, so distance cannot be what keeps the result at 0.
    EXPECT_EQ(Mob_maybeSpawn(world.get(), 500, nullptr, nullptr), 0);
    fill(0, 0, 0, 63, 15, 63, BLOCK_STONE);
    EXPECT_EQ(Mob_maybeSpawn(world.get(), 500, nullptr, nullptr), 0);
    // Ground only along row z = 0: nothing either.
    fill(0, 0, 0, 63, 15, 63, BLOCK_AIR);
    fill(0, 0, 0, 63, 0, 0, BLOCK_STONE);
    EXPECT_EQ(Mob_maybeSpawn(world.get(), 500, nullptr, nullptr), 0);
}

TEST_F(MobWorld, SpawnRefusesAFullTableAnOccupiedSpotAndAnUnknownKind)
{
    EXPECT_TRUE(Mob_spawn(world.get(), MOB_PIG, 4.5f, 2.0f, 4.5f));
    EXPECT_FALSE(Mob_spawn(world.get(), MOB_PIG, 4.5f, 2.0f, 4.5f)) << "the first pig stands there";
    EXPECT_EQ(t->mobs[0].e.ai, &t->mobs[0].ai);
    // The spot is empty, so the kind alone can be the reason for refusal. 6 and -1 try both ends
    // of the range.
    EXPECT_FALSE(Mob_spawn(world.get(), 6, 10.5f, 2.0f, 10.5f));
    EXPECT_FALSE(Mob_spawn(world.get(), -1, 10.5f, 2.0f, 10.5f));
    Mob scratch;
    EXPECT_FALSE(Mob_create(&scratch, 77, world.get(), 1, 1, 1));
    EXPECT_EQ(MobKind_get(77), nullptr);
    // The count is raised without filling the slots, which is enough to make the table look full.
    t->mobCount = MOB_CAPACITY;
    EXPECT_FALSE(Mob_spawn(world.get(), MOB_PIG, 10.5f, 2.0f, 10.5f));
    EXPECT_EQ(t->mobCount, MOB_CAPACITY);
}

TEST_F(MobWorld, ExplosionDamageFallsWithDistance)
{
    struct Case {
        float distance;
        int32_t damage;
    } cases[] = {{0.0f, 16}, {1.0f, 12}, {2.0f, 8}, {3.0f, 4}, {4.0f, 1}, {4.2f, 0}};
    for (const Case& c : cases) {
        t->mobCount = 0;
        Mob* pig = add(MOB_PIG, 4.0f + c.distance, 8.0f);
        // The blast is set at the pig's own y, so the distance is purely the one along x.
        Explosion_hurtEntities(world.get(), nullptr, 4.0f, pig->e.y, 8.0f, 4.0f);
        EXPECT_EQ(20 - pig->e.health, c.damage) << "at " << c.distance;
    }
    // The source is spared.
    t->mobCount = 0;
    Mob* creeper = add(MOB_CREEPER, 4.0f, 8.0f);
    Explosion_hurtEntities(world.get(), &creeper->e, 4.0f, creeper->e.y, 8.0f, 4.0f);
    EXPECT_EQ(creeper->e.health, 20);
}

TEST(MobKinds, TableRows)
{
    struct Case {
        int kind;
        const char* name;
        float w, h;
        bool attacks;
        float bob;
    } cases[] = {
        {MOB_ZOMBIE, "zombie", 0.6f, 1.8f, true, 1},   {MOB_SKELETON, "skeleton", 0.6f, 1.8f, true, 1},
        {MOB_CREEPER, "creeper", 0.6f, 1.8f, true, 1}, {MOB_PIG, "pig", 1.4f, 1.2f, false, 1},
        {MOB_SPIDER, "spider", 1.4f, 0.9f, true, 0},   {MOB_SHEEP, "sheep", 1.4f, 1.72f, false, 1},
    };
    // Without the fixture, the test has to build the shared tables and its own world before it can
    // create a mob.
    Math_initTables();
    BlockTypes_init();
    auto world = std::make_unique<WorldSim>();
    WorldSim_init(world.get(), nullptr);
    for (const Case& c : cases) {
        Mob m;
        // The rest of the loop reads the kind's row and the new mob, so a refusal must end the
        // test here.
        ASSERT_TRUE(Mob_create(&m, c.kind, world.get(), 4, 4, 4));
        EXPECT_STREQ(MobKind_get(c.kind)->name, c.name);
        EXPECT_FLOAT_EQ(m.e.bbWidth, c.w) << c.name;
        // Taken from the box itself, which shows that the kind's height really reached the
        // collision shape.
        EXPECT_FLOAT_EQ(m.e.bb.y1 - m.e.bb.y0, c.h) << c.name;
        EXPECT_EQ(m.ai.attacks != 0, c.attacks) << c.name;
        EXPECT_EQ(m.bobStrength, c.bob) << c.name;
        EXPECT_EQ(m.e.typeId, c.kind);
        EXPECT_EQ(m.e.health, 20);
        // Holds for all six kinds, not just for sheep.
        EXPECT_TRUE(m.hasFur);
        EXPECT_EQ(m.e.dieHook, Mob_die);
        // Armour is checked just for kinds whose row rules it out. For the others either outcome
        // is accepted.
        if (!MobKind_get(c.kind)->wearsArmour) {
            EXPECT_FALSE(m.helmet || m.armor) << c.name;
        }
    }
    WorldSim_destroy(world.get());
}
