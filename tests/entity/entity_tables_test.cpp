// Swap removal from the entity tables: the mob reference fix-up, the ghost
// pool and the tick pass that visits a refilled slot again.
#include "entity_fixture.h"

#include <memory>

#include "entity/entity_tables.h"

class EntityTablesTest : public EntityLevel {
protected:
    std::unique_ptr<EntityTables> t = std::make_unique<EntityTables>();

    Mob* addMob(float x)
    {
        Mob* m = &t->mobs[t->mobCount++];
        Entity_init(&m->e, &level);
        m->e.isMob = 1;
        m->e.ai = &m->ai;
        Entity_setPos(&m->e, x, 2.0f, 4.5f);
        return m;
    }
    Arrow* addArrow(Entity* owner)
    {
        Arrow* a = &t->arrows[t->arrowCount++];
        Entity_init(&a->e, &level);
        a->e.owner = owner;
        return a;
    }
};

static void die(Entity*, Entity*) {}

TEST_F(EntityTablesTest, MovedMobTakesItsReferencesAlong)
{
    addMob(1.0f);
    Mob* hunter = addMob(2.0f);
    Mob* last = addMob(3.0f);
    last->ai.damage = 7;
    hunter->ai.attackTarget = &last->e;
    Arrow* arrow = addArrow(&last->e);
    arrow->taker = &last->e;

    EntityTables_removeMob(t.get(), 0);
    ASSERT_EQ(t->mobCount, 2);
    Mob* moved = &t->mobs[0];
    EXPECT_FLOAT_EQ(moved->e.x, 3.0f);
    EXPECT_EQ(moved->e.ai, &moved->ai);  // its own embedded AI, not the old slot's
    EXPECT_EQ(moved->ai.damage, 7);
    EXPECT_EQ(t->mobs[1].ai.attackTarget, &moved->e);
    EXPECT_EQ(arrow->e.owner, &moved->e);
    EXPECT_EQ(arrow->taker, &moved->e);
}

TEST_F(EntityTablesTest, ReferencedRemovedMobLivesOnAsAGhost)
{
    Mob* victim = addMob(1.0f);
    victim->e.dieHook = die;
    victim->e.health = -2;
    Mob* hunter = addMob(2.0f);
    hunter->ai.attackTarget = &victim->e;
    Arrow* arrow = addArrow(&victim->e);
    // The removed mob's own target does not keep a ghost slot busy.
    victim->ai.attackTarget = &t->ghosts[0];

    EntityTables_removeMob(t.get(), 0);
    ASSERT_EQ(t->mobCount, 1);
    Entity* ghost = t->mobs[0].ai.attackTarget;
    EXPECT_EQ(ghost, &t->ghosts[0]);
    EXPECT_EQ(arrow->e.owner, ghost);
    EXPECT_FLOAT_EQ(ghost->x, 1.0f);
    EXPECT_EQ(ghost->health, -2);
    EXPECT_EQ(ghost->ai, nullptr);
    EXPECT_EQ(ghost->dieHook, nullptr);

    // While referenced the slot is taken; the next ghost goes to slot 1. Once
    // nothing refers to slot 0 it is free again.
    Mob* second = addMob(5.0f);
    t->mobs[0].ai.attackTarget = nullptr;
    Mob* other = addMob(6.0f);
    other->ai.attackTarget = &second->e;
    EntityTables_removeMob(t.get(), 1);
    EXPECT_EQ(arrow->e.owner, &t->ghosts[0]);
    EXPECT_EQ(t->mobs[1].ai.attackTarget, &t->ghosts[1]);
    arrow->e.owner = nullptr;
    Mob* third = addMob(7.0f);
    t->mobs[0].ai.attackTarget = &third->e;
    EntityTables_removeMob(t.get(), 2);
    EXPECT_EQ(t->mobs[0].ai.attackTarget, &t->ghosts[0]);
    EXPECT_FLOAT_EQ(t->ghosts[0].x, 7.0f);
}

TEST_F(EntityTablesTest, UnreferencedRemovalLeavesGhostsAlone)
{
    addMob(1.0f);
    addMob(2.0f);
    EntityTables_removeMob(t.get(), 1);
    EXPECT_EQ(t->mobCount, 1);
    EXPECT_EQ(t->ghosts[0].level, nullptr);
}

// Every ghost slot referenced: the references to the removed mob are dropped
// instead of left pointing at a reused slot.
TEST_F(EntityTablesTest, FullGhostPoolClearsReferences)
{
    for (int i = 0; i < MOB_CAPACITY; i++) addMob(1.0f);
    for (int i = 0; i < ARROW_CAPACITY; i++) addArrow(nullptr);
    Entity* victim = &t->mobs[5].e;
    int g = 0;
    for (int i = 0; i < MOB_CAPACITY && g < GHOST_CAPACITY; i++)
        if (i != 5 && i != 9) t->mobs[i].ai.attackTarget = &t->ghosts[g++];
    for (int i = 0; i < ARROW_CAPACITY && g < GHOST_CAPACITY; i++) t->arrows[i].e.owner = &t->ghosts[g++];
    for (int i = 0; i < ARROW_CAPACITY && g < GHOST_CAPACITY; i++) t->arrows[i].taker = &t->ghosts[g++];
    ASSERT_EQ(g, GHOST_CAPACITY);
    t->mobs[9].ai.attackTarget = victim;
    t->arrows[63].taker = victim;

    EntityTables_removeMob(t.get(), 5);
    EXPECT_EQ(t->mobCount, MOB_CAPACITY - 1);
    EXPECT_EQ(t->mobs[9].ai.attackTarget, nullptr);
    EXPECT_EQ(t->arrows[63].taker, nullptr);
    EXPECT_TRUE(t->arrows[63].e.removed);  // its pick-up has nobody to fly to
    // The mob from the last slot moved into slot 5 with its reference intact.
    EXPECT_EQ(t->mobs[5].ai.attackTarget, &t->ghosts[MOB_CAPACITY - 3]);
    for (int i = 0; i < t->mobCount; i++) {
        Entity* target = t->mobs[i].ai.attackTarget;
        EXPECT_TRUE(target == nullptr || EntityTables_isGhost(t.get(), target)) << i;
    }
}

static int ticks[8];

// Mobs are told apart by typeId; 1 and 4 remove themselves; all move by 0.5.
static void tickAndMaybeRemove(Mob* m)
{
    ticks[m->e.typeId]++;
    if (m->e.typeId == 1 || m->e.typeId == 4) Entity_remove(&m->e);
    Entity_setPos(&m->e, m->e.x + 0.5f, m->e.y, m->e.z);
}

TEST_F(EntityTablesTest, TickPassVisitsTheRefilledSlot)
{
    Level_destroy(&level);
    level = Level{};
    Level_init(&level, 64, 16, 16);  // four block-map cells along x
    const float xs[5] = {1.0f, 2.0f, 15.7f, 3.0f, 4.0f};
    for (int i = 0; i < 5; i++) {
        Mob* m = addMob(xs[i]);
        m->e.typeId = i;
        m->e.inBlockMap = 0;
    }
    EntityTables_tickMobs(t.get(), tickAndMaybeRemove);
    for (int i = 0; i < 5; i++) EXPECT_EQ(ticks[i], 1) << i;
    ASSERT_EQ(t->mobCount, 3);
    // 1 removed: 4 moved into its slot and was removed too, then 3 moved in.
    EXPECT_EQ(t->mobs[0].e.typeId, 0);
    EXPECT_EQ(t->mobs[1].e.typeId, 3);
    EXPECT_EQ(t->mobs[2].e.typeId, 2);
    // Positions are registered before the tick; a mob that crossed into
    // another cell is listed again at its new position.
    EXPECT_FLOAT_EQ(t->mobs[1].e.xOld, 3.0f);
    EXPECT_FALSE(t->mobs[1].e.inBlockMap);
    EXPECT_TRUE(t->mobs[2].e.inBlockMap);
    EXPECT_FLOAT_EQ(t->mobs[2].e.xOld, 16.2f);
}

TEST_F(EntityTablesTest, OtherTablesSwapWithoutFixUp)
{
    Arrow* a = addArrow(nullptr);
    a->time = 1;
    addArrow(nullptr)->time = 2;
    addArrow(nullptr)->time = 3;
    EntityTables_removeArrow(t.get(), 0);
    ASSERT_EQ(t->arrowCount, 2);
    EXPECT_EQ(t->arrows[0].time, 3);
    EXPECT_EQ(t->arrows[1].time, 2);
    EntityTables_removeArrow(t.get(), 1);
    EXPECT_EQ(t->arrowCount, 1);
    EntityTables_removeArrow(t.get(), 5);  // out of range: nothing
    EXPECT_EQ(t->arrowCount, 1);
}
