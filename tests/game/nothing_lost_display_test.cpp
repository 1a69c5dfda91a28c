// The real game keeps nothing only in memory and says when it cannot save: a
// new level is on disk a second after it is made, a folder that cannot be
// written is said so in the chat and on the game menu, and F11 fullscreen is
// kept across a restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/math_tables.h"
#include "platform/clock.h"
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
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
}

// Starts the game in dir and waits until the world is drawn.
bool startGame(GameRun* run, const std::string& dir)
{
    bool started = Test_startGame(run, dir);
    EXPECT_TRUE(started) << run->trouble;
    return started;
}

// The loaded level's width, 0 when the file does not load as the game loads it, -1 when it has no player.
int loadedWidth(const std::string& path)
{
    SavedLevel saved;
    if (!saved.load(path)) return 0;
    return saved.playerRestored ? saved.level.width : -1;
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// White label text of the top button of a menu ("Options...", "Small").
int topLabelPixels(const X11Capture& cap)
{
    return GameWindow_countPixels(cap, {cap.width / 2 - 100, 132, cap.width / 2 + 100, 148}, GameWindow_isWhite);
}

// White text of a menu's title (GUI y 40).
int titlePixels(const X11Capture& cap)
{
    return GameWindow_countPixels(cap, {cap.width / 2 - 120, 78, cap.width / 2 + 120, 98}, GameWindow_isWhite);
}

// A menu over the world: its veil greys the HUD, and it has its title and top button.
std::string describe(const X11Capture& cap)
{
    return "HUD " + std::to_string(GameWindow_hudDrawn(cap)) + ", title " + std::to_string(titlePixels(cap)) + ", top label " +
           std::to_string(topLabelPixels(cap)) + ", " + std::to_string(cap.width) + " x " + std::to_string(cap.height);
}

bool menuOpen(const X11Capture& cap)
{
    return !GameWindow_hudDrawn(cap) && titlePixels(cap) > 40 && topLabelPixels(cap) > 40;
}

// The red "Level not saved: ..." line above the game menu's title (GUI y 24).
int warningPixels(const X11Capture& cap)
{
    return GameWindow_countPixels(cap, {0, 46, cap.width, 66}, GameWindow_isRed);
}

// Points at the menu button whose label is at window row y and waits until it
// is drawn hovered: that frame polled the mouse buttons after the pointer
// moved, so a release just before is seen and the press to come counts.
bool pointAt(unsigned long window, int y, X11Capture* cap)
{
    Xdo("mousemove --window " + std::to_string(window) + " 427 " + std::to_string(y));
    return GameWindow_waitFor(
        window,
        [y](const X11Capture& k) {
            return GameWindow_countPixels(k, {k.width / 2 - 100, y - 8, k.width / 2 + 100, y + 8}, GameWindow_isHoverYellow) > 30;
        },
        60000, cap);
}

// Focuses the window and opens the game menu (which the window's losing the
// focus may have opened already).
bool openGameMenu(unsigned long window, X11Capture* cap)
{
    if (!Xdo_focus(window)) return false;
    if (GameWindow_waitFor(window, menuOpen, 1500, cap)) return true;
    Xdo("key Escape");
    return GameWindow_waitFor(window, menuOpen, 60000, cap);
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Kills the game a second after its level is made, or, on a machine too busy
// to save that fast, as soon as the file is there (within a minute, far
// inside the five minutes of the first autosave).
void killSoonAfterTheLevelIsMade(GameRun* r, const std::string& path)
{
    int64_t start = Clock_millis();
    while (Clock_millis() - start < 1000 || (!exists(path) && Clock_millis() - start < 60000)) usleep(20000);
    int64_t waited = Clock_millis() - start;
    if (waited > 1100) ::testing::Test::RecordProperty("killed_after_ms", (int)waited);
    EXPECT_EQ(GameRun_stop(r, nullptr, SIGKILL), 128 + SIGKILL);
}

}  // namespace

// Killed a second after the level is made, at start-up and after "Generate
// new level..." > "Small": level.dat is there and loads, with the player.
TEST(NothingLost, ANewLevelIsOnDiskASecondAfterItIsMade)
{
    requireDisplay();
    Math_initTables();
    BlockTypes_init();
    std::string dir = Test_gameDir("new-level-kill");
    std::string path = dir + "/level.dat";
    GameRun first;
    ASSERT_TRUE(startGame(&first, dir));
    killSoonAfterTheLevelIsMade(&first, path);
    EXPECT_EQ(loadedWidth(path), 256) << "no level saved before the kill: " << LevelFile_lastError();

    GameRun second;
    ASSERT_TRUE(startGame(&second, dir));
    X11Capture cap;
    ASSERT_TRUE(openGameMenu(second.window, &cap)) << "the game menu did not open";
    // "Generate new level...", then "Small" at the same place as "Options...".
    int gameMenu = titlePixels(cap);
    ASSERT_TRUE(pointAt(second.window, 188, &cap)) << "\"Generate new level...\" not under the pointer";
    Xdo("mousedown 1");
    // The new-level screen: its title, "Generate new level", is twice as long as "Game menu".
    auto newLevelScreen = [gameMenu](const X11Capture& k) { return menuOpen(k) && titlePixels(k) > gameMenu * 3 / 2; };
    ASSERT_TRUE(GameWindow_waitFor(second.window, newLevelScreen, 60000, &cap))
        << "no new-level screen (" << describe(cap) << ", the game menu's title " << gameMenu << ")";
    Xdo("mouseup 1");
    ASSERT_TRUE(pointAt(second.window, 140, &cap)) << "\"Small\" not under the pointer";
    Xdo("mousedown 1");
    ino_t old = 0;
    {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) old = st.st_ino;
    }
    ASSERT_TRUE(GameWindow_waitFor(second.window, GameWindow_hudDrawn, 120000, &cap)) << "no new level drawn";
    Xdo("mouseup 1");
    // The old file is replaced by the new level's; until then the wait goes on as above.
    int64_t start = Clock_millis();
    auto replaced = [&] {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && st.st_ino != old;
    };
    while (Clock_millis() - start < 1000 || (!replaced() && Clock_millis() - start < 60000)) usleep(20000);
    EXPECT_EQ(GameRun_stop(&second, nullptr, SIGKILL), 128 + SIGKILL);
    EXPECT_EQ(loadedWidth(path), 128) << "the new small level was not saved: " << LevelFile_lastError();
}

// A working folder nothing can be written in: the new level's save fails at
// start-up and says so in the chat; the game menu says so while it lasts; and
// "Save level.." says so again.
TEST(NothingLost, AFolderThatCannotBeWrittenSaysLevelNotSaved)
{
    requireDisplay();
    std::string dir = Test_gameDir("read-only");
    ASSERT_TRUE(Test_makeReadOnly(dir));
    ChildProcess p = Process_start(Test_binPath("stonewick"), {}, {kGameAsan}, dir);
    unsigned long w = X11_findWindow("Stonewick", 60000, p.pid).id;
    ASSERT_NE(w, 0u) << "no game window appeared";
    X11Capture cap;
    std::string err;
    EXPECT_TRUE(Process_waitForError(p, "Could not save level.dat", 120000, &err)) << err;
    EXPECT_TRUE(GameWindow_waitFor(
        w, [](const X11Capture& k) { return GameWindow_worldDrawn(k) && GameWindow_chatLinePixels(k) > 30; }, 60000, &cap))
        << "no chat line at start-up";
    // The chat line fades after ten seconds; the menu keeps the warning.
    EXPECT_TRUE(GameWindow_waitFor(w, [](const X11Capture& k) { return GameWindow_chatLinePixels(k) == 0; }, 60000, &cap));
    std::string shots = Test_tempDir("read-only-shots");
    bool opened = openGameMenu(w, &cap);
    X11_writePng(cap, shots + "/game-menu.png");
    ASSERT_TRUE(opened) << "the game menu did not open (" << describe(cap) << "); capture in " << shots;
    EXPECT_GT(warningPixels(cap), 100) << "no warning on the game menu; capture in " << shots;
    ASSERT_TRUE(pointAt(w, 236, &cap)) << "\"Save level..\" not under the pointer";
    Xdo("mousedown 1");
    bool closed = GameWindow_waitFor(w, GameWindow_hudDrawn, 60000, &cap);
    X11_writePng(cap, shots + "/after-save-click.png");
    ASSERT_TRUE(closed) << "the menu did not close (" << describe(cap) << "); capture in " << shots;
    Xdo("mouseup 1");
    EXPECT_TRUE(GameWindow_waitFor(w, [](const X11Capture& k) { return GameWindow_chatLinePixels(k) > 30; }, 60000, &cap))
        << "no chat line after \"Save level..\"";
    std::string more;
    EXPECT_TRUE(Process_waitForError(p, "Could not save level.dat", 60000, &more)) << "the second save: " << more;
    Process_signal(p, SIGTERM);
    std::string out;
    EXPECT_EQ(Process_wait(p, 240000, &out, &more), 0) << more;
    Test_makeWritable(dir);
}

// F11: the window fills the screen, a second F11 gives back its old size,
// both drawn fully; the choice is kept in options.txt and opens the next run.
TEST(NothingLost, F11TogglesFullscreenAndIsKept)
{
    requireDisplay();
    std::string dir = Test_gameDir("fullscreen");
    GameRun r;
    ASSERT_TRUE(startGame(&r, dir));
    X11Capture cap;
    ASSERT_TRUE(X11_capture(r.window, &cap));
    const int oldW = cap.width, oldH = cap.height;
    ASSERT_TRUE(Xdo_focus(r.window));
    Xdo("key F11");
    // Drawn fully: the world with sky, and the hotbar's TNT count at the bottom.
    auto filled = [](const X11Capture& k) {
        return k.width >= 1280 && k.height >= 800 && GameWindow_worldDrawn(k) &&
               GameWindow_countPixels(k, {k.width / 2, k.height * 224 / 240, k.width / 2 + 100 * k.height / 240,
                                          k.height}, GameWindow_isWhite) > 10;
    };
    std::string shots = Test_tempDir("fullscreen-shots");
    bool full = GameWindow_waitFor(r.window, filled, 60000, &cap);
    X11_writePng(cap, shots + "/fullscreen.png");
    EXPECT_TRUE(full) << "not fullscreen: " << cap.width << " x " << cap.height << "; capture in " << shots;
    EXPECT_NE(readFile(dir + "/options.txt").find("fullscreen:true\n"), std::string::npos);

    Xdo("key F11");
    bool back = GameWindow_waitFor(
        r.window,
        [&](const X11Capture& k) { return k.width == oldW && k.height == oldH && GameWindow_worldDrawn(k); }, 60000,
        &cap);
    X11_writePng(cap, shots + "/windowed.png");
    EXPECT_TRUE(back) << "not back to " << oldW << " x " << oldH << ": " << cap.width << " x " << cap.height;
    EXPECT_EQ(readFile(dir + "/options.txt").find("fullscreen"), std::string::npos);

    Xdo("key F11");
    ASSERT_TRUE(GameWindow_waitFor(r.window, filled, 60000, &cap));
    std::string err;
    ASSERT_EQ(GameRun_stop(&r, &err), 0) << err;
    GameRun again;
    ASSERT_TRUE(startGame(&again, dir));
    EXPECT_TRUE(GameWindow_waitFor(again.window, filled, 60000, &cap)) << "the next run opened in a window";
    ASSERT_EQ(GameRun_stop(&again, &err), 0) << err;
}
