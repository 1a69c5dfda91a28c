// The fixed-capacity entity tables of the running level. Entities are stored by
// value; a removed one is replaced by the last entry, and references to a moved
// or removed mob (attack targets, arrow owners and takers, sounds) are fixed up.
#pragma once
#include <cstdint>

#include "entity/arrow.h"
#include "entity/entity.h"
#include "entity/item.h"
#include "entity/mob.h"
#include "entity/mob_grid.h"
#include "entity/primed_tnt.h"

enum {
    MOB_CAPACITY = 4096,
    ARROW_CAPACITY = 64,
    ITEM_CAPACITY = 256,
    PRIMED_TNT_CAPACITY = 256,
    NETWORK_PLAYER_CAPACITY = 256,
    // Copies of removed mobs that something still refers to.
    GHOST_CAPACITY = 4160,
};

struct EntityTables {
    Mob mobs[MOB_CAPACITY];
    int32_t mobCount;
    Arrow arrows[ARROW_CAPACITY];
    int32_t arrowCount;
    Item items[ITEM_CAPACITY];
    int32_t itemCount;
    PrimedTnt primedTnt[PRIMED_TNT_CAPACITY];
    int32_t primedTntCount;
    // Heads of removed mobs still referenced; a slot is free when no attack
    // target and no arrow refers to it.
    Entity ghosts[GHOST_CAPACITY];
    // The listed remote players in active-list order. The records live with the
    // network client, which keeps this list in step with its own.
    Entity* networkPlayers[NETWORK_PLAYER_CAPACITY];
    int32_t networkPlayerCount;
    // Counts every removal from the tables: a pointer into a table taken
    // before the count last changed may now point at another entity.
    uint32_t removals;
    // The mob boxes filed by place, for pushing during the mob pass. A mob's
    // box changes only in its own tick, so refiling each mob after its tick
    // (and on removal) keeps the grid in step through the pass.
    MobGrid pushGrid;
    uint8_t pushGridLive;
    // Pushing scans every mob instead: the grid must give the same pushes.
    uint8_t pushWithoutGrid;
};

static_assert((int)MOB_CAPACITY <= (int)MOB_GRID_SLOTS, "the grid files every mob slot");

// Empties every table.
void EntityTables_clear(EntityTables* t);

// Removal by swap. For mobs: a removed mob still referenced lives on as a ghost
// (or, when every ghost slot is in use, the references are cleared), sounds
// following it are detached, and the mob moved into the hole takes its
// references and sounds along.
void EntityTables_removeMob(EntityTables* t, int32_t index);
void EntityTables_removeArrow(EntityTables* t, int32_t index);
void EntityTables_removeItem(EntityTables* t, int32_t index);
void EntityTables_removePrimedTnt(EntityTables* t, int32_t index);
bool EntityTables_isGhost(const EntityTables* t, const Entity* e);

// One tick of a table in index order: register the old position, run the
// kind's tick, then remove the entity (and visit the same index again) or
// update its block-map cell.
void EntityTables_tickMobs(EntityTables* t, void (*tick)(Mob* mob));
void EntityTables_tickArrows(EntityTables* t, void (*tick)(Arrow* arrow));
void EntityTables_tickItems(EntityTables* t, void (*tick)(Item* item));
void EntityTables_tickPrimedTnt(EntityTables* t, void (*tick)(PrimedTnt* tnt));
