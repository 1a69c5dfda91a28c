// The remote players' id set: the slot of each server player id, and a small
// chained hash of the ids whose bucket order is the order of the player list.
#pragma once
#include <cstdint>

enum {
    PLAYER_ID_COUNT = 128,        // server ids 0..127; 128 and up mean the local player
    PLAYER_BUCKETS_START = 16,
    PLAYER_BUCKETS_MAX = 256,
};

struct PlayerTable {
    int16_t slotOfId[PLAYER_ID_COUNT];       // -1: no slot
    int16_t bucketHeads[PLAYER_BUCKETS_MAX]; // first id of each chain, -1: empty
    int32_t bucketCount;                     // in use, a power of two
    int16_t nextOfId[PLAYER_ID_COUNT];       // next id in the chain, -1 ends it
    int32_t idCount;
};

// No ids, 16 empty buckets.
void PlayerTable_clear(PlayerTable* t);
// Gives id (0..127) the slot. A new id goes to the head of its bucket's chain;
// once the set was three quarters full before the insertion it is rehashed
// into twice the buckets.
void PlayerTable_put(PlayerTable* t, int id, int slot);
// Takes the id out of the set; an id not in it is left alone.
void PlayerTable_remove(PlayerTable* t, int id);
// The slot of id, or -1 (also for ids outside 0..127).
int PlayerTable_slotOf(const PlayerTable* t, int id);
// The ids in listing order (buckets in order, each chain from its head), at
// most capacity of them; returns how many.
int PlayerTable_list(const PlayerTable* t, int32_t* ids, int capacity);
