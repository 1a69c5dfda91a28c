// The world record's life: init, a new level coming in, the tick of
// everything in it, and destroy.
#include "entity/world_sim.h"

#include "base/progress_sink.h"
#include "entity/mob_kinds.h"

void WorldSim_init(WorldSim* w, const EntitySoundHooks* sounds)
{
    Level_initEmpty(&w->level);
    EntityTables_clear(&w->entities);
    ParticleEngine_init(&w->particles, &w->level, 0);
    w->sounds = sounds ? *sounds : EntitySoundHooks{};
    w->rules = WorldRules{};
    w->remotePlayers = WorldRemotePlayers{};
    w->player = Player{};
    Player_init(&w->player, w);
}

void WorldSim_setParticleTextures(WorldSim* w, uint32_t terrainTexture, uint32_t particleTexture)
{
    w->particles.layers[PARTICLE_LAYER_TERRAIN].texture = terrainTexture;
    w->particles.layers[PARTICLE_LAYER_SHEET].texture = particleTexture;
}

// The player of a new game at the new spawn.
static void newPlayer(WorldSim* w)
{
    w->player = Player{};
    Player_init(&w->player, w);
    Entity_beginTick(&w->player.e);  // the first frames interpolate from where it stands
}

void WorldSim_respawnPlayer(WorldSim* w)
{
    Player_respawn(&w->player);
    Entity* e = &w->player.e;
    e->hasOldPos = 0;
    e->inBlockMap = 1;
    Entity_beginTick(e);
}

void WorldSim_levelIn(WorldSim* w, WorldLevelSource source, const ProgressSink* progress)
{
    EntitySound_detachAll(&w->sounds);  // no voice follows a slot of the emptied tables
    EntityTables_clear(&w->entities);
    ParticleEngine_clear(&w->particles);
    w->level.creativeMode = 0;
    w->level.growTrees = 1;
    switch (source) {
    case WORLD_LEVEL_GENERATED:
        // The player is not placed yet: an empty box at the origin keeps no mob out.
        w->player = Player{};
        if (progress) ProgressSink_setText(progress, "Spawning..");
        Mob_spawnNewLevelMobs(w, progress);
        newPlayer(w);
        Player_giveStartingTnt(&w->player);
        break;
    case WORLD_LEVEL_LOADED: newPlayer(w); break;
    case WORLD_LEVEL_FROM_SERVER:
        WorldSim_respawnPlayer(w);
        Player_giveStartingTnt(&w->player);
        break;
    }
}

static void tickMob(Mob* mob)
{
    Entity_beginTick(&mob->e);
    Mob_tick(&mob->e);
}

void WorldSim_tick(WorldSim* w)
{
    // Now and then a few mobs around the player.
    if (!w->rules.spawningOff && !w->rules.mobsFrozen && !w->rules.levelTicksOnServer) Mob_tickSpawning(w);
    // Entities, table by table: mobs, the player, arrows, items, primed TNT, remote players.
    EntityTables* t = &w->entities;
    if (!w->rules.mobsFrozen) EntityTables_tickMobs(t, tickMob);
    if (!w->rules.playerFrozen) {
        Entity* p = &w->player.e;
        Entity_registerOldPos(p);
        Player_tick(&w->player);  // the player is never removed
        Entity_updateBlockMapCell(p);
    }
    EntityTables_tickArrows(t, Arrow_tick);
    EntityTables_tickItems(t, Item_tick);
    EntityTables_tickPrimedTnt(t, PrimedTnt_tick);
    if (w->remotePlayers.tick) w->remotePlayers.tick(w->remotePlayers.context);
    // The level's scheduled and random block ticks, unless a server runs them.
    if (!w->rules.levelTicksOnServer) Level_tick(&w->level);
    ParticleEngine_tick(&w->particles);
}

void WorldSim_destroy(WorldSim* w)
{
    EntitySound_detachAll(&w->sounds);
    EntityTables_clear(&w->entities);
    ParticleEngine_destroy(&w->particles);
    Level_destroy(&w->level);
    w->level = Level{};
}

bool WorldSim_isFreeOfEntities(const WorldSim* w, const AABB* box)
{
    if (AABB_intersects(&w->player.e.bb, box)) return false;
    const EntityTables* t = &w->entities;
    auto blocks = [box](const Entity* e) { return e->inBlockMap && AABB_intersects(&e->bb, box); };
    for (int32_t i = 0; i < t->mobCount; i++)
        if (blocks(&t->mobs[i].e)) return false;
    for (int32_t i = 0; i < t->arrowCount; i++)
        if (blocks(&t->arrows[i].e)) return false;
    for (int32_t i = 0; i < t->itemCount; i++)
        if (blocks(&t->items[i].e)) return false;
    for (int32_t i = 0; i < t->primedTntCount; i++)
        if (blocks(&t->primedTnt[i].e)) return false;
    for (int32_t i = 0; i < t->networkPlayerCount; i++)
        if (t->networkPlayers[i] && blocks(t->networkPlayers[i])) return false;
    return true;
}
