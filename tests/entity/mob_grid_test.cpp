// Pushing through the mob grid gives exactly the pushes of a scan over every
// mob: a crowd chasing the player, with deaths, blasts and swaps, ticked the
// same from the same start both ways, ends in the same state bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

namespace {

// What a mob's tick can change, compared bit for bit.
struct MobState {
    float x, y, z, xd, yd, zd, yRot, xRot, yBodyRot, walkDist;
    int32_t health, kind;
    int64_t seed;
};

struct SceneResult {
    std::vector<std::vector<MobState>> ticks;  // every mob after every tick
    int removed = 0;
    int crowdedTicks = 0;  // ticks that ended with mobs standing in one another
};

class MobGridScene : public ::testing::Test {
protected:
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;
    EntityTables* t = &world->entities;
    Player* player = &world->player;

    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
    }

    static void tickOne(Mob* m)
    {
        Entity_beginTick(&m->e);
        Mob_tick(&m->e);
    }

    static bool overlapping(const Entity* a, const Entity* b)
    {
        return a->bb.x0 < b->bb.x1 && b->bb.x0 < a->bb.x1 && a->bb.z0 < b->bb.z1 && b->bb.z0 < a->bb.z1;
    }

    // A 32 x 32 stone floor with a wall across it, the player standing still
    // in the middle, and mobs of every kind in a ring around it (one of them
    // a pig too wide for a grid cell), each AI seeded by its slot.
    SceneResult run(bool withGrid, int mobs, int ticks)
    {
        WorldSim_init(world.get(), nullptr);
        Level_init(&level, 32, 32, 16);
        level.waterLevel = 0;
        for (int x = 0; x < 32; x++)
            for (int z = 0; z < 32; z++) Level_setTileNotifyNone(&level, x, 0, z, BLOCK_STONE);
        for (int x = 4; x < 14; x++) Level_setTileNotifyNone(&level, x, 1, 20, BLOCK_STONE);
        t->pushWithoutGrid = withGrid ? 0 : 1;
        Player_init(player, world.get());
        player->e.health = player->e.lastHealth = 1 << 30;
        Entity_setPos(&player->e, 16.0f, 1.0f + 0.9f, 16.0f);
        for (int i = 0; i < mobs; i++) {
            Mob* m = &t->mobs[t->mobCount++];
            const int kind = i % MOB_KIND_COUNT;
            const float a = (float)i * 2.39996f, r = 3.0f + (float)(i % 7) * 1.5f;
            const float x = 16.0f + r * Math_cos(a), z = 16.0f + r * Math_sin(a);
            EXPECT_TRUE(Mob_create(m, kind, world.get(), x, 1.0f, z));
            m->e.ai = &m->ai;
            const MobKind* k = MobKind_get(kind);
            if (i == 3) Entity_setSize(&m->e, 3.0f, k->bbHeight);
            Entity_setPos(&m->e, x, 1.0f + m->e.bbHeight / 2.0f, z);
            Random_setSeed(&m->ai.random, 1000 + i);
            m->helmet = m->armor = 0;
            if (m->ai.attacks) m->ai.attackTarget = &player->e;
        }
        SceneResult result;
        for (int n = 0; n < ticks; n++) {
            const int before = t->mobCount;
            EntityTables_tickMobs(t, tickOne);
            result.removed += before - t->mobCount;
            std::vector<MobState> states;
            int overlaps = 0;
            for (int i = 0; i < t->mobCount; i++) {
                const Mob& m = t->mobs[i];
                const Entity& e = m.e;
                states.push_back({e.x, e.y, e.z, e.xd, e.yd, e.zd, e.yRot, e.xRot, e.yBodyRot, e.walkDist, e.health,
                                  m.mobKind, m.ai.random.seed});
                for (int j = 0; j < i; j++) overlaps += overlapping(&e, &t->mobs[j].e);
            }
            if (overlaps >= 10) result.crowdedTicks++;
            result.ticks.push_back(states);
        }
        WorldSim_destroy(world.get());
        return result;
    }
};

}  // namespace

TEST_F(MobGridScene, ACrowdIsPushedExactlyAsByTheScanOfEveryMob)
{
    const SceneResult scanned = run(false, 90, 300);
    const SceneResult gridded = run(true, 90, 300);
    // The scene really crowds and really loses mobs (creepers blow up, the
    // blast kills), so swaps happen while the grid is in use.
    EXPECT_GT(scanned.crowdedTicks, 100);
    EXPECT_GT(scanned.removed, 0);
    ASSERT_EQ(gridded.ticks.size(), scanned.ticks.size());
    for (size_t n = 0; n < scanned.ticks.size(); n++) {
        const auto& a = scanned.ticks[n];
        const auto& b = gridded.ticks[n];
        ASSERT_EQ(b.size(), a.size()) << "tick " << n;
        for (size_t i = 0; i < a.size(); i++)
            ASSERT_EQ(memcmp(&a[i], &b[i], sizeof(MobState)), 0) << "tick " << n << " mob " << i;
    }
}
