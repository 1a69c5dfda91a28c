// The real game and "level.dat": quitting with SIGTERM saves the world, starting
// again brings it back; the frame-rate probe neither reads nor writes the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "base/math_tables.h"
#include "persist/level_file.h"
#include "platform/x11_window.h"
#include "support/process.h"
#include "world/block.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

void requireDisplay()
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
}

// Runs the game in dir until its window has been up for the given time, then
// ends it with SIGTERM; returns its exit status and standard error.
int playAndTerminate(const std::string& dir, int millis, std::string* err)
{
    ChildProcess p = Process_start(Test_binPath("stonewick"), {}, {kGameAsan}, dir);
    X11WindowInfo window = X11_findWindow("Stonewick", 60000, p.pid);
    EXPECT_NE(window.id, 0u) << "no game window appeared";
    usleep((useconds_t)millis * 1000);
    Process_signal(p, SIGTERM);
    std::string out;
    return Process_wait(p, 240000, &out, err);
}

// A level file loaded as the game loads it.
struct Saved {
    Level level{};
    Player player{};
    std::unique_ptr<EntityTables> tables = std::make_unique<EntityTables>();
    bool playerRestored = false;

    bool load(const std::string& path)
    {
        Level_init(&level, 1, 1, 1);
        if (!LevelFile_load(&level, path.c_str())) return false;
        Player_init(&player, &level);
        SaveContext ctx = SaveContext_of(&level, &player, tables.get());
        playerRestored = LevelFile_restoreEntities(&ctx);
        return true;
    }
    bool save(const std::string& path)
    {
        SaveContext ctx = SaveContext_of(&level, &player, tables.get());
        return LevelFile_save(&ctx, path.c_str());
    }
    ~Saved() { Level_destroy(&level); }
};

TEST(GameLevelFile, QuittingAndStartingAgainKeepsTheWorld)
{
    requireDisplay();
    Math_initTables();
    BlockTypes_init();
    std::string dir = Test_gameDir("level_file");
    std::string path = dir + "/level.dat";

    std::string err;
    ASSERT_EQ(playAndTerminate(dir, 1000, &err), 0) << err;
    float x, y, z;
    int bx, by, bz, spawnX;
    {
        Saved first;
        ASSERT_TRUE(first.load(path)) << "no level saved at the first quit: " << LevelFile_lastError();
        ASSERT_TRUE(first.playerRestored);
        x = first.player.e.x, y = first.player.e.y, z = first.player.e.z;
        // Between the runs the world changes as if dug into, and its spawn moves
        // away, so a player at the old place can only be the restored one.
        bx = (int)x + 2, bz = (int)z + 2, by = Level_getHighestTile(&first.level, bx, bz) - 1;
        ASSERT_GE(by, 0);
        Level_setTileRaw(&first.level, bx, by, bz, BLOCK_METAL_1);
        first.level.xSpawn += 7;
        spawnX = first.level.xSpawn;
        ASSERT_TRUE(first.save(path));
    }

    ASSERT_EQ(playAndTerminate(dir, 2000, &err), 0) << err;
    EXPECT_EQ(err.find("could not be loaded"), std::string::npos) << err;
    Saved second;
    ASSERT_TRUE(second.load(path)) << LevelFile_lastError();
    EXPECT_EQ(Level_getTile(&second.level, bx, by, bz), BLOCK_METAL_1);
    EXPECT_EQ(second.level.xSpawn, spawnX);
    ASSERT_TRUE(second.playerRestored);
    EXPECT_NEAR(second.player.e.x, x, 0.5f);
    EXPECT_NEAR(second.player.e.z, z, 0.5f);
    EXPECT_NEAR(second.player.e.y, y, 2.0f);  // it may settle onto the ground
    EXPECT_EQ(second.player.inventory.slots[8], BLOCK_TNT);
    EXPECT_FALSE(access((path + ".tmp").c_str(), F_OK) == 0);
}

TEST(GameLevelFile, TheFrameRateProbeLeavesLevelDatAlone)
{
    requireDisplay();
    std::string dir = Test_gameDir("level_file_probe");
    std::string path = dir + "/level.dat";
    const std::string junk = "not a level, and not to be touched";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs(junk.c_str(), f);
    fclose(f);
    // Ended early the probe shuts down as the game does, which is where a save would be.
    ChildProcess p = Process_start(Test_binPath("stonewick"), {"--bench-frames", "60"}, {kGameAsan}, dir);
    X11WindowInfo window = X11_findWindow("Stonewick", 60000, p.pid);
    EXPECT_NE(window.id, 0u);
    usleep(1000000);
    Process_signal(p, SIGTERM);
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 240000, &out, &err), 0) << err;
    char buf[128] = {};
    f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(buf, n), junk);
    EXPECT_NE(access((path + ".bad").c_str(), F_OK), 0);
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

}  // namespace
