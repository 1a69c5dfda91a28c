// The six mob kinds: their table (size, AI, score, drops, hooks), creating and
// spawning mobs, and the spawning that fills a level.
#pragma once
#include <cstdint>

#include "entity/mob.h"

struct ProgressSink;
struct WorldSim;

// One row of the kind table.
struct MobKind {
    const char* name;  // in the level file
    float bbWidth, bbHeight;
    float heightOffset;
    bool attacks;
    int32_t defaultLookAngle;
    float runSpeed;
    int32_t damage;
    float bobStrength;
    int32_t score;                  // for the player's kill
    int32_t dropBlock;              // dropped once or twice on death, 0 none
    bool wearsArmour;               // may be made with a helmet or armour
    void (*attachHooks)(Mob* mob);  // the kind's AI and entity hooks, or null
};

// The kind's row, or null for a kind outside the table.
const MobKind* MobKind_get(int32_t kind);

// The living-entity fields every mob starts with (three random draws).
void Mob_init(Entity* e);
// A new mob of the world of the kind at (x, y, z) in rec; false (rec
// untouched) for a kind outside the table.
bool Mob_create(Mob* rec, int32_t kind, WorldSim* world, float x, float y, float z);
// The head's full mob record, or null when the head is not one (the player, a
// remote player, the ghost copy of a removed mob).
Mob* Mob_fromEntity(Entity* e);

// Appends a new mob to the world's table; false when the table is full or the
// mob's box would overlap another entity.
bool Mob_spawn(WorldSim* world, int32_t kind, float x, float y, float z);
// count attempts at random dark spots away from awayFrom (or, with none, the
// spawn point), each placing up to nine mobs of one kind around it. Returns
// the number spawned. progress (or null) gets the percentage.
int32_t Mob_maybeSpawn(WorldSim* world, int32_t count, const Entity* awayFrom, const ProgressSink* progress);
// A newly generated level's mobs: one attempt per 800 blocks of its volume,
// away from the spawn point. Returns the number spawned.
int32_t Mob_spawnNewLevelMobs(WorldSim* world, const ProgressSink* progress);
// The per-tick spawning rule: with a = volume / 262144, a chance of a in 100
// while fewer than 20a mobs and remote players live, count a attempts around
// the player.
int32_t Mob_tickSpawning(WorldSim* world);
