// A level file as the game loads it, for tests that write one for the real
// game to start on or read the one it left: a world record of its own with
// the level, then the player and the other entities the file holds.
#pragma once
#include <memory>
#include <string>

#include "persist/level_file.h"
#include "support/process.h"

struct SavedLevel {
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;
    Player& player = world->player;
    bool playerRestored = false;  // the file's player and entities came back too

    SavedLevel() { WorldSim_init(world.get(), nullptr); }
    ~SavedLevel() { WorldSim_destroy(world.get()); }
    SavedLevel(const SavedLevel&) = delete;
    SavedLevel& operator=(const SavedLevel&) = delete;

    // False when the level does not load (LevelFile_lastError says why).
    bool load(const std::string& path)
    {
        LevelGraph graph;
        if (!LevelFile_load(&level, path.c_str(), &graph)) return false;
        WorldSim_levelIn(world.get(), WORLD_LEVEL_LOADED, nullptr);
        SaveContext ctx = SaveContext_of(world.get());
        playerRestored = LevelFile_restoreEntities(&ctx, &graph);
        return true;
    }
    bool save(const std::string& path)
    {
        SaveContext ctx = SaveContext_of(world.get());
        return LevelFile_save(&ctx, path.c_str());
    }
};

// Writes the level stonewick-level generates from seed to path; false when the tool fails.
inline bool SavedLevel_generate(const std::string& path, int seed = 20260101)
{
    ChildProcess gen = Process_start(Test_binPath("stonewick-level"),
                                     {"generate", "--seed", std::to_string(seed), "--out", path},
                                     {"ASAN_OPTIONS=detect_leaks=0"});
    return Process_wait(gen, 120000) == 0;
}
