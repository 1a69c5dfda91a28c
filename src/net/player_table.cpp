// The id set of remote players: slot map and chained buckets.
#include "net/player_table.h"

static int bucketOf(const PlayerTable* t, int id)
{
    return (id ^ (id >> 4)) & (t->bucketCount - 1);
}

static void pushHead(PlayerTable* t, int id)
{
    int b = bucketOf(t, id);
    t->nextOfId[id] = t->bucketHeads[b];
    t->bucketHeads[b] = (int16_t)id;
}

void PlayerTable_clear(PlayerTable* t)
{
    for (int i = 0; i < PLAYER_ID_COUNT; i++) {
        t->slotOfId[i] = -1;
        t->nextOfId[i] = -1;
    }
    for (int i = 0; i < PLAYER_BUCKETS_MAX; i++) t->bucketHeads[i] = -1;
    t->bucketCount = PLAYER_BUCKETS_START;
    t->idCount = 0;
}

// Twice the buckets; the ids are re-inserted visiting the old buckets in
// order and each chain from its head, which fixes the new listing order.
static void rehash(PlayerTable* t)
{
    int oldCount = t->bucketCount;
    if (oldCount * 2 > PLAYER_BUCKETS_MAX) return;
    int16_t oldHeads[PLAYER_BUCKETS_MAX];
    for (int b = 0; b < oldCount; b++) oldHeads[b] = t->bucketHeads[b];
    t->bucketCount = oldCount * 2;
    for (int b = 0; b < t->bucketCount; b++) t->bucketHeads[b] = -1;
    for (int b = 0; b < oldCount; b++) {
        for (int id = oldHeads[b]; id != -1;) {
            int next = t->nextOfId[id];
            pushHead(t, id);
            id = next;
        }
    }
}

void PlayerTable_put(PlayerTable* t, int id, int slot)
{
    if (id < 0 || id >= PLAYER_ID_COUNT) return;
    bool isNew = t->slotOfId[id] < 0;
    t->slotOfId[id] = (int16_t)slot;
    if (!isNew) return;
    int before = t->idCount;
    pushHead(t, id);
    t->idCount++;
    if (before * 4 >= t->bucketCount * 3) rehash(t);
}

void PlayerTable_remove(PlayerTable* t, int id)
{
    if (id < 0 || id >= PLAYER_ID_COUNT || t->slotOfId[id] < 0) return;
    int b = bucketOf(t, id);
    int16_t* link = &t->bucketHeads[b];
    while (*link != -1 && *link != id) link = &t->nextOfId[*link];
    if (*link == id) {
        *link = t->nextOfId[id];
        t->nextOfId[id] = -1;
        t->idCount--;
    }
    t->slotOfId[id] = -1;
}

int PlayerTable_slotOf(const PlayerTable* t, int id)
{
    if (id < 0 || id >= PLAYER_ID_COUNT) return -1;
    return t->slotOfId[id];
}

int PlayerTable_list(const PlayerTable* t, int32_t* ids, int capacity)
{
    int n = 0;
    for (int b = 0; b < t->bucketCount; b++) {
        // At most PLAYER_ID_COUNT links per chain, so a damaged table cannot loop.
        int steps = 0;
        for (int id = t->bucketHeads[b]; id != -1 && n < capacity && steps < PLAYER_ID_COUNT; id = t->nextOfId[id]) {
            ids[n++] = id;
            steps++;
        }
    }
    return n;
}
