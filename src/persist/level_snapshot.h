// A copy of everything "level.dat" holds, taken on the main thread in one pass
// (the blocks are one copy), so that serialising, compressing and writing can
// run anywhere without touching the live game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/level_file.h"

// Where a linked entity lies in the snapshot.
enum SnapshotPool : int8_t {
    SNAPSHOT_NONE = 0,  // no entity, or one in no pool (a ghost, a collected item)
    SNAPSHOT_PLAYER,
    SNAPSHOT_MOB,
    SNAPSHOT_ITEM,
    SNAPSHOT_ARROW,
    SNAPSHOT_PRIMED_TNT,
};

struct SnapshotRef {
    int8_t pool;    // SnapshotPool
    int32_t index;  // in that pool of the snapshot
};

struct LevelSnapshot {
    Level level;  // the scalars; blocks points into `blocks`, other arrays null
    std::vector<uint8_t> blocks;
    Player player;
    std::vector<Mob> mobs;
    std::vector<SnapshotRef> mobTargets;  // each mob's attack target
    std::vector<Item> items;              // those not being collected
    std::vector<Arrow> arrows;            // those not being collected
    std::vector<SnapshotRef> arrowOwners;
    std::vector<PrimedTnt> primedTnt;
    Random playerAIRandom;  // the player's AI carries a fresh generator
};

// Null when memory runs out. Links are turned into snapshot positions and every
// pointer of the copies is cleared, so nothing of the game is reached afterwards.
LevelSnapshot* LevelSnapshot_take(const SaveContext* ctx);
void LevelSnapshot_free(LevelSnapshot* snapshot);

// The object stream of the file (what follows the magic and the version byte).
// False (reason in why) only on an internal fault.
bool LevelSnapshot_serialize(const LevelSnapshot* snapshot, std::vector<uint8_t>* stream, char* why, size_t whySize);

// Serialises and writes path through path.tmp (see LevelFile_save). Prints nothing.
bool LevelSnapshot_write(const LevelSnapshot* snapshot, const char* path, char* why, size_t whySize);
