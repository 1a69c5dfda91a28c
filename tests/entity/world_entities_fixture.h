// The small level of EntityLevel with the entity tables, a player and a
// particle engine hooked up as the game does.
#pragma once
#include <memory>

#include "entity/block_effects.h"
#include "entity/entity_tables.h"
#include "entity/particle.h"
#include "entity/player.h"
#include "entity_fixture.h"

class WorldEntities : public EntityLevel {
protected:
    std::unique_ptr<EntityTables> tables = std::make_unique<EntityTables>();
    Player player{};
    ParticleEngine particles{};

    void SetUp() override
    {
        EntityLevel::SetUp();
        BlockEffects_install();
        level.waterLevel = 0;
        EntityTables_clear(tables.get());
        entityTables = tables.get();
        Player_init(&player, &level);
        Entity_setPos(&player.e, 2.5f, 1.0f + 1.62f, 2.5f);
        level.player = &player;
        ParticleEngine_init(&particles, &level, 0);
        particleEngine = &particles;
    }
    void TearDown() override
    {
        particleEngine = nullptr;
        entityTables = nullptr;
        ParticleEngine_destroy(&particles);
        EntityLevel::TearDown();
    }
    Mob* addMob(float x, float y, float z)
    {
        Mob* m = &tables->mobs[tables->mobCount++];
        *m = Mob{};
        Entity_init(&m->e, &level);
        m->e.isMob = 1;
        m->e.health = 20;
        Entity_setPos(&m->e, x, y, z);
        return m;
    }
};
