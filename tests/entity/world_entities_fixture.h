// The small level of EntityLevel with the world's player standing in a corner,
// as the game runs it.
#pragma once

#include "entity/world_sim.h"
#include "entity_fixture.h"

class WorldEntities : public EntityLevel {
protected:
    Player& player = world->player;
    EntityTables* tables = &world->entities;
    ParticleEngine& particles = world->particles;

    void SetUp() override
    {
        EntityLevel::SetUp();
        level.waterLevel = 0;
        Player_init(&player, world.get());
        Entity_setPos(&player.e, 2.5f, 1.0f + 1.62f, 2.5f);
    }
    Mob* addMob(float x, float y, float z)
    {
        Mob* m = &tables->mobs[tables->mobCount++];
        *m = Mob{};
        Entity_initIn(&m->e, world.get());
        m->e.isMob = 1;
        m->e.health = 20;
        Entity_setPos(&m->e, x, y, z);
        return m;
    }
};
