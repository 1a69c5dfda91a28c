// The real game and "level.dat": played (xdotool through the XTEST extension),
// quit with SIGTERM and started again, the world is as it was left; the frame-rate
// probe neither reads nor writes the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/saved_level.h"
#include "support/xdo.h"
#include "world/block.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

void requireDisplay()
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
}

// Starts the game in dir, waits until the world is drawn with the HUD and gives the window the focus.
bool startPlaying(GameRun* run, const std::string& dir)
{
    bool started = Test_startGame(run, dir, {}, GameWindow_hudDrawn);
    EXPECT_TRUE(started) << run->trouble;
    return started && Xdo_focus(run->window);
}

// Blocks that were solid in `before` and are air in `after`, around the column (x, z).
std::vector<int> dugOut(const Level& before, const Level& after, int x, int z)
{
    std::vector<int> dug;
    for (int y = 0; y < before.depth; y++)
        for (int dz = -2; dz <= 2; dz++)
            for (int dx = -2; dx <= 2; dx++)
                if (Level_getTile(&before, x + dx, y, z + dz) != 0 && Level_getTile(&after, x + dx, y, z + dz) == 0)
                    dug.push_back((y * after.height + z + dz) * after.width + x + dx);
    return dug;
}

// Played like a player: a block dug under the feet, a few steps, SIGTERM; started
// again, the hole is still there and the player stands where they stood.
TEST(GameLevelFile, QuittingAndStartingAgainKeepsTheWorld)
{
    requireDisplay();
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
    Math_initTables();
    BlockTypes_init();
    std::string dir = Test_gameDir("level_file");
    std::string path = dir + "/level.dat";
    ASSERT_TRUE(SavedLevel_generate(path));
    SavedLevel generated;
    ASSERT_TRUE(generated.load(path));
    int spawnX = (int)generated.player.e.x, spawnZ = (int)generated.player.e.z;

    std::string err;
    GameRun first;
    ASSERT_TRUE(startPlaying(&first, dir));
    // Straight down; a turn the game sees before it has taken the pointer is
    // lost, so the look goes again until the view is down.
    X11Capture cap;
    bool down = false;
    for (int attempt = 0; attempt < 5 && !down; attempt++) {
        Xdo_look(+1400);
        down = GameWindow_waitFor(first.window, GameWindow_lookingDown, 15000, &cap);
    }
    ASSERT_TRUE(down) << "the view did not turn down";
    // Dug until the player, dropped into the hole, has the grass's dirt in the
    // first slot (a second block dug below does no harm).
    Xdo("mousedown 1");
    bool collected = GameWindow_waitFor(first.window, [](const X11Capture& k) { return GameWindow_slotFilled(k, 0); },
                                        60000, &cap);
    Xdo("mouseup 1");
    if (!collected) X11_writePng(cap, dir + "/not-dug.png");
    ASSERT_TRUE(collected) << "no dug block came into the first slot; capture in " << dir;
    // Level with the horizon: jump out of the hole and walk on for 20 ticks at
    // the least (a block's walk), then stand until the player has landed and
    // the view is still.
    Xdo_look(-700);
    Xdo("keydown space");
    Xdo("keydown w");
    bool ticked = GameWindow_ticksPass(first.window, 20);
    Xdo("keyup w");
    Xdo("keyup space");
    ASSERT_TRUE(ticked) << "the hotbar did not answer its keys";
    ASSERT_TRUE(GameWindow_ticksPass(first.window, 10));
    ASSERT_TRUE(GameWindow_waitForStill(first.window, 60000, &cap)) << "the view did not come to rest";
    ASSERT_EQ(GameRun_stop(&first, &err), 0) << err;

    SavedLevel afterFirst;
    ASSERT_TRUE(afterFirst.load(path)) << "no level saved at the first quit: " << LevelFile_lastError();
    ASSERT_TRUE(afterFirst.playerRestored);
    std::vector<int> dug = dugOut(generated.level, afterFirst.level, spawnX, spawnZ);
    ASSERT_FALSE(dug.empty()) << "no block was dug at the spawn";
    float x = afterFirst.player.e.x, y = afterFirst.player.e.y, z = afterFirst.player.e.z;
    // Not where a new game's player would stand: walked away, or still down in the
    // hole when a busy machine left too little time to climb out.
    float walked = std::fabs(x - generated.player.e.x) + std::fabs(z - generated.player.e.z);
    float dropped = generated.player.e.y - y;
    ASSERT_TRUE(walked > 1.0f || dropped > 0.5f)
        << "the player did not move: walked " << walked << ", dropped " << dropped;
    const Inventory held = afterFirst.player.inventory;

    GameRun second;
    ASSERT_TRUE(startPlaying(&second, dir));
    ASSERT_EQ(GameRun_stop(&second, &err), 0) << err;
    EXPECT_EQ(err.find("could not be loaded"), std::string::npos) << err;
    SavedLevel afterSecond;
    ASSERT_TRUE(afterSecond.load(path)) << LevelFile_lastError();
    for (int index : dug) EXPECT_EQ(afterSecond.level.blocks[index], 0) << "block " << index << " came back";
    ASSERT_TRUE(afterSecond.playerRestored);
    EXPECT_NEAR(afterSecond.player.e.x, x, 0.5f);
    EXPECT_NEAR(afterSecond.player.e.z, z, 0.5f);
    EXPECT_NEAR(afterSecond.player.e.y, y, 1.0f);
    for (int i = 0; i < INVENTORY_SLOTS; i++) {
        EXPECT_EQ(afterSecond.player.inventory.slots[i], held.slots[i]) << i;
        EXPECT_EQ(afterSecond.player.inventory.count[i], held.count[i]) << i;
    }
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
    X11Capture cap;
    EXPECT_TRUE(GameWindow_waitFor(window.id, GameWindow_worldDrawn, 120000, &cap)) << "the probe drew no world";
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
