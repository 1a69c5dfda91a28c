// The remote players' slots, the active list and its mirror in the entity
// tables, spawning, despawning and their per-tick update.
#include <cstring>

#include "entity/world_sim.h"
#include "net/network_client.h"

// The entity tables list the same players in the same order, for pushing,
// arrows, explosions and drawing.
static void mirror(NetworkClient* c)
{
    if (!c->world) return;
    EntityTables* t = &c->world->entities;
    for (int i = 0; i < c->activeCount; i++) t->networkPlayers[i] = &c->players[c->activeList[i]].e;
    t->networkPlayerCount = c->activeCount;
}

void NetworkClient_unlistPlayer(NetworkClient* c, int slot)
{
    if (slot < 0 || slot >= NET_PLAYER_SLOTS) return;
    NetworkPlayer* p = &c->players[slot];
    p->listed = 0;
    // Only a slot that is in the list shortens it.
    for (int i = 0; i < c->activeCount; i++) {
        if (c->activeList[i] != slot) continue;
        memmove(&c->activeList[i], &c->activeList[i + 1], (size_t)(c->activeCount - i - 1) * sizeof c->activeList[0]);
        c->activeCount--;
        // Counted as a removal: a pick made before no longer acts on the slot,
        // which a player spawning next may take.
        if (c->world) c->world->entities.removals++;
        break;
    }
    if (!p->present) MoveQueue_clear(&p->moves);
    mirror(c);
}

void NetworkClient_unlistAll(NetworkClient* c)
{
    while (c->activeCount > 0) NetworkClient_unlistPlayer(c, c->activeList[0]);
}

// The slot of id taken out of play as by a despawn (the id keeps its place in the id set).
static void releaseSlot(NetworkClient* c, int slot)
{
    NetworkPlayer* p = &c->players[slot];
    p->present = 0;
    NetworkClient_unlistPlayer(c, slot);  // an unlisted one only loses its queued moves
}

void NetworkClient_spawnPlayer(NetworkClient* c, int id, const char* name, int x, int y, int z, float yaw,
                               float pitch)
{
    if (id < 0 || id >= PLAYER_ID_COUNT || !c->world) return;
    int slot = -1;
    for (int i = 0; i < NET_PLAYER_SLOTS; i++) {
        if (!c->players[i].present && !c->players[i].listed) {
            slot = i;
            break;
        }
    }
    if (slot < 0 || c->activeCount >= NET_PLAYER_SLOTS) return;
    NetworkPlayer* p = &c->players[slot];
    NetworkPlayer_init(p, c->world, id, name, x, y, z, yaw, pitch);
    int earlier = PlayerTable_slotOf(&c->table, id);
    if (earlier >= 0 && earlier != slot) releaseSlot(c, earlier);
    PlayerTable_put(&c->table, id, slot);
    p->present = 1;
    p->listed = 1;
    c->activeList[c->activeCount++] = (int16_t)slot;
    mirror(c);
}

void NetworkClient_despawnPlayer(NetworkClient* c, int id)
{
    int slot = PlayerTable_slotOf(&c->table, id);
    if (slot < 0) return;
    PlayerTable_remove(&c->table, id);
    releaseSlot(c, slot);
}

NetworkPlayer* NetworkClient_listedPlayer(NetworkClient* c, int id)
{
    int slot = PlayerTable_slotOf(&c->table, id);
    if (slot < 0 || !c->players[slot].listed) return nullptr;
    return &c->players[slot];
}

void NetworkClient_tickPlayers(NetworkClient* c, void (*tickEntity)(Entity* e))
{
    for (int i = 0; i < c->activeCount;) {
        int slot = c->activeList[i];
        Entity* e = &c->players[slot].e;
        Entity_registerOldPos(e);
        if (tickEntity) {
            tickEntity(e);
        } else {
            Entity_beginTick(e);
            if (e->tickHook) e->tickHook(e);
        }
        if (e->removed) {
            NetworkClient_unlistPlayer(c, slot);   // the next one moved into place i
            continue;
        }
        Entity_updateBlockMapCell(e);
        i++;
    }
}

int NetworkClient_listNames(const NetworkClient* c, const char** names, int capacity)
{
    int32_t ids[PLAYER_ID_COUNT];
    int count = PlayerTable_list(&c->table, ids, PLAYER_ID_COUNT);
    int n = 0;
    for (int i = 0; i < count && n < capacity; i++) {
        int slot = c->table.slotOfId[ids[i]];
        if (slot >= 0) names[n++] = c->players[slot].displayName;
    }
    return n;
}
