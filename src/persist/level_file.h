// "level.dat": the level, the player and every entity as a gzip'd object stream
// (version 2; the raw versions 0 and 1 are read too). Saving replaces the file
// atomically; loading hands the parsed graph to the caller, who passes it on to
// the entity restore.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entity/world_sim.h"

// What the file is saved from and restored into: the world's level, player
// and four entity pools (array, count, capacity). Restored entities join the world.
struct SaveContext {
    WorldSim* world;
    Level* level;
    Player* player;
    Mob* mobs;
    int32_t* mobCount;
    int32_t mobCapacity;
    Item* items;
    int32_t* itemCount;
    int32_t itemCapacity;
    Arrow* arrows;
    int32_t* arrowCount;
    int32_t arrowCapacity;
    PrimedTnt* primedTnt;
    int32_t* primedTntCount;
    int32_t primedTntCapacity;
};

struct ObjectReader;
struct StreamValue;

// What LevelFile_load parsed, for LevelFile_restoreEntities: a version-2 file's
// object graph and the decompressed bytes it points into (empty for the raw
// versions, which hold no entities). It frees what it holds when it goes.
struct LevelGraph;
void LevelGraph_free(LevelGraph* graph);
struct LevelGraph {
    ObjectReader* reader = nullptr;
    StreamValue* root = nullptr;
    uint8_t* content = nullptr;

    LevelGraph() = default;
    LevelGraph(const LevelGraph&) = delete;
    LevelGraph& operator=(const LevelGraph&) = delete;
    ~LevelGraph() { LevelGraph_free(this); }
};

// The context of a world record.
SaveContext SaveContext_of(WorldSim* world);

// The most the decompressed file may hold: far above a 512 x 512 x 64 level
// with full entity pools, far below what a hostile file could expand to.
constexpr size_t LevelFile_maxContent = 64u << 20;

// Writes path through path.tmp, fsync and rename, so the old file survives any
// failure or crash. True only when the new file is in place. A failure leaves
// one line on standard error.
bool LevelFile_save(const SaveContext* ctx, const char* path);

// True when the level was replaced from the file; on failure the level is as it
// was. A version-2 file's graph goes into graph for LevelFile_restoreEntities;
// whatever graph held before is freed first, and a null graph drops it at once.
bool LevelFile_load(Level* level, const char* path, LevelGraph* graph);

// The entities restored, in file order (for the level tool).
struct RestoredEntity {
    Entity* entity;
    const char* className;
};

// Rebuilds the player and the entities from graph into the context's pools, then
// frees the graph. True when a player was restored; false at once when the graph
// is empty.
bool LevelFile_restoreEntities(const SaveContext* ctx, LevelGraph* graph,
                               std::vector<RestoredEntity>* restored = nullptr);

// Why the last load or save on this thread failed: the check and where.
const char* LevelFile_lastError();
