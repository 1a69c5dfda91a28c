// The world being played: the level, the local player, the entity tables, the
// particles, the entity sound hooks and the rules of play, in one record. The
// game, the server, the tools, the benchmarks and the fuzz targets make it,
// bring a level in, tick it and destroy it through the functions below, so the
// world runs the same way in all of them. Entities reach the tables, the
// particles, the sounds and the player through their own `world` pointer.
#pragma once
#include <cstdint>

#include "entity/entity_sound.h"
#include "entity/entity_tables.h"
#include "entity/particle.h"
#include "entity/player.h"
#include "world/level.h"

struct AABB;
struct ProgressSink;

// What the world leaves out of its tick; all zero (a new record), it runs
// everything as in single-player.
struct WorldRules {
    uint8_t levelTicksOnServer;  // a server runs the level's block ticks, not this world
    uint8_t spawningOff;         // no mob comes around the player by itself
    uint8_t mobsFrozen;          // the mob pass and the spawning stand still (the frame-rate probe's crowd)
    uint8_t playerFrozen;        // the player is not ticked (a still picture's camera)
};

// The remote players live with the network client, above this layer; the
// world ticks them in their turn through this hook (null: there are none).
struct WorldRemotePlayers {
    void* context;
    void (*tick)(void* context);
};

struct WorldSim {
    Level level;
    Player player;
    EntityTables entities;  // mobs, items, arrows, primed TNT, remote players
    ParticleEngine particles;
    EntitySoundHooks sounds;
    WorldRules rules;
    WorldRemotePlayers remotePlayers;
};

// Where a new level came from: each brings its entities in its own way.
enum WorldLevelSource {
    // Made by the generator: its mobs spawn (behind "Spawning.."), then a new
    // player stands at the spawn with ten TNT.
    WORLD_LEVEL_GENERATED = 0,
    // Read from a file: a new player at the spawn with nothing in the hotbar;
    // the caller restores the file's entities next, and gives the starting TNT
    // when the file had no player.
    WORLD_LEVEL_LOADED = 1,
    // A server's level: the player is back on its feet at the spawn, with ten TNT.
    WORLD_LEVEL_FROM_SERVER = 2,
};

// An empty 8 x 8 x 8 level, empty tables and particles, a player at its spawn
// and the rules of single-player. A null sounds record is silent. The record is zero
// (value-initialised) before the first init.
void WorldSim_init(WorldSim* w, const EntitySoundHooks* sounds);
// The textures the particles are drawn with (0 where nothing draws).
void WorldSim_setParticleTextures(WorldSim* w, uint32_t terrainTexture, uint32_t particleTexture);
// A new level is in w->level: no sound follows an old entity, the tables and
// the particles are emptied, the entities come as the source says, and the
// rules of play for the level are set (survival, trees grow). progress (or
// null) shows the spawning of a generated level's mobs.
void WorldSim_levelIn(WorldSim* w, WorldLevelSource source, const ProgressSink* progress);
// One tick of the world, in a fixed order: the mob spawning (never on a
// server's level: it has no mobs, and one only this game saw could kill its
// player), the mobs, the
// player, arrows, items, primed TNT, the remote players, the level's block
// ticks, then the particles; each as the rules allow.
void WorldSim_tick(WorldSim* w);
// The player back on its feet at the spawn with full health, listed afresh in
// the block map (a server's new level, or Respawn on the game-over screen).
void WorldSim_respawnPlayer(WorldSim* w);
// Frees the level and the particles' storage; the record may be inited again.
void WorldSim_destroy(WorldSim* w);

// Neither the player nor any listed entity has a box intersecting box.
bool WorldSim_isFreeOfEntities(const WorldSim* w, const AABB* box);
