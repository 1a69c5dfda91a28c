// A small world to save and load: a world record (level, player, entity pools),
// entities with distinct values in every field the file holds, file helpers,
// and one tick of the world.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "persist/level_file.h"
#include "support/file_bytes.h"
#include "support/process.h"
#include "world/block.h"
#include "world/level.h"

// Builds a small live world in memory for save and load tests. The constructor sets up the shared
// tables, the simulation and the level, lays a stone floor and then makes the player. The add
// functions claim the next slot of an entity pool and hand back a pointer into it. The fill
// functions overwrite an entity's fields with values derived from a base, so a field that is lost
// or swapped shows up in a comparison.
struct World {
    std::unique_ptr<WorldSim> sim = std::make_unique<WorldSim>();
    // These references and the pointer below alias the simulation's own storage, so sim must stay
    // declared first: members are initialised in declaration order. They are also why copying is
    // deleted.
    Level& level = sim->level;
    Player& player = sim->player;
    EntityTables* tables = &sim->entities;

    explicit World(int w = 16, int h = 16, int d = 16)
    {
        Math_initTables();
        BlockTypes_init();
        WorldSim_init(sim.get(), nullptr);
        Level_init(&level, w, h, d);
        // The floor is the layer y = 0. Here h is the extent along z, while the vertical size is
        // d.
        for (int x = 0; x < w; x++)
            for (int z = 0; z < h; z++) Level_setTileNotifyNone(&level, x, 0, z, BLOCK_STONE);
        Level_calcLightDepths(&level, 0, 0, w, h);
        newPlayer();
    }
    // The body runs before sim frees its memory, so the simulation is torn down while its storage
    // still exists.
    ~World() { WorldSim_destroy(sim.get()); }
    World(const World&) = delete;

    void newPlayer()
    {
        // Assigned in place, so the player reference and pointers to the player keep their
        // address.
        player = Player{};
        Player_init(&player, sim.get());
    }
    SaveContext ctx() { return SaveContext_of(sim.get()); }
    // Empties the pools and gives a fresh player, as the game's start-up does before restoring.
    void clearEntities()
    {
        EntityTables_clear(tables);
        newPlayer();
    }
};

// Distinct, exactly representable values for the fields of the head the file holds.
inline void fillHead(Entity* e, float base)
{
    float k = base;
    // Steps before returning: with base 10, x is 10.25, y 10.5 and z 10.75. Adding or moving a
    // call shifts the later values.
    auto next = [&k] { return k += 0.25f; };
    e->x = next(), e->y = next(), e->z = next();
    e->xo = next(), e->yo = next(), e->zo = next();
    e->xd = next() / 64.0f, e->yd = next() / 64.0f, e->zd = next() / 64.0f;
    e->xRot = next(), e->yRot = next(), e->xRotO = next(), e->yRotO = next();
    e->bbWidth = 0.5f, e->bbHeight = 1.5f;
    // The half extents 0.25 and 0.75 match the width 0.5 and height 1.5 set above.
    AABB_set(&e->bb, e->x - 0.25f, e->y - 0.75f, e->z - 0.25f, e->x + 0.25f, e->y + 0.75f, e->z + 0.25f);
    e->heightOffset = next() / 16.0f;
    e->footSize = 0.5f;
    e->ySlideOffset = 0.125f;
    e->noPhysics = 0;
    e->pushthrough = 0.25f;
    e->onGround = 1;
    e->horizontalCollision = 1;
    e->collision = 1;
    e->removed = 0;
    e->walkDist = next(), e->walkDistO = next();
    // The seventeenth step, cut to a whole number: base 10 gives 14.25, stored as 14.
    e->nextStep = (int32_t)next();
    e->makeStepSound = 1;
    e->fallDistance = next() / 8.0f;
    e->hasOldPos = 1;
    e->xOld = e->x - 1.0f, e->yOld = e->y - 1.0f, e->zOld = e->z - 1.0f;
    e->inBlockMap = 1;
}

// Whole fields get base plus a whole number and most float fields a half, so base 20 gives health
// 21 and hurtDir 26.5.
inline void fillMobFields(Entity* e, int32_t base)
{
    e->isMob = 1;
    e->health = base + 1, e->lastHealth = base + 2, e->invulnerableTime = base + 3, e->hurtTime = base + 4;
    e->hurtDuration = base + 5, e->hurtDir = base + 6.5f, e->deathTime = base + 7, e->attackTime = base + 8;
    e->airSupply = base + 9, e->yBodyRot = base + 10.5f, e->yBodyRotO = base + 11.5f, e->dead = 1;
    e->tickCount = base + 12, e->run = 0.25f, e->oRun = 0.5f, e->animStep = base + 13.5f;
    e->animStepO = base + 14.5f, e->timeOffs = base + 15.5f, e->rot = base + 16.5f, e->rotA = 0.0125f;
    e->renderOffset = 0.0625f;
}

// A mob as the game makes it, its generator seeded for the test.
inline Mob* addMob(World& w, int kind, float x, float y, float z)
{
    EntityTables* t = w.tables;
    Mob* m = &t->mobs[t->mobCount++];
    Mob_create(m, kind, w.sim.get(), x, y, z);
    // Depends on kind alone, so kind 2 gets 1236 on every run, and two mobs of one kind start with
    // equal seeds.
    Random_setSeed(&m->ai.random, 1234 + kind);
    return m;
}

inline Item* addItem(World& w, float x, float y, float z, int resource)
{
    EntityTables* t = w.tables;
    Item* it = &t->items[t->itemCount++];
    *it = Item{};
    Entity_initIn(&it->e, w.sim.get());
    Entity_setSize(&it->e, 0.25f, 0.25f);
    Entity_setPos(&it->e, x, y, z);
    it->resource = resource;
    return it;
}

inline Arrow* addArrow(World& w, float x, float y, float z, Entity* owner)
{
    EntityTables* t = w.tables;
    Arrow* a = &t->arrows[t->arrowCount++];
    *a = Arrow{};
    Entity_initIn(&a->e, w.sim.get());
    Entity_setSize(&a->e, 0.3f, 0.5f);
    Entity_setPos(&a->e, x, y, z);
    // Kept as a plain pointer, so the owner must outlive its use through the arrow.
    a->e.owner = owner;
    a->gravity = 1.0f;
    return a;
}

inline PrimedTnt* addTnt(World& w, float x, float y, float z, int life)
{
    EntityTables* t = w.tables;
    PrimedTnt* p = &t->primedTnt[t->primedTntCount++];
    *p = PrimedTnt{};
    Entity_initIn(&p->e, w.sim.get());
    Entity_setSize(&p->e, 0.98f, 0.98f);
    Entity_setPos(&p->e, x, y, z);
    p->life = life;
    return p;
}

// One tick of the world as the game runs it.
inline void tickWorld(World& w)
{
    WorldSim_tick(w.sim.get());
}

// The length is narrowed to zlib's uInt, so n must fit in it. Zero bytes give 0.
inline uint32_t crcOf(const uint8_t* p, size_t n)
{
    return (uint32_t)crc32(0, p, (uInt)n);
}
