// The real game driven like a player (xdotool through the XTEST extension):
// the click on "Back to game", held on for some ticks as the menu closes, acts
// on nothing in the world, while a press begun in the game digs as ever. What
// the world holds is read from level.dat, saved with "Save level.." between
// the two and by the shutdown after. Game time is read from the hotbar's
// selection frame, moved by number keys (GameWindow_ticksPass).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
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

// White label text in the band of a game-menu button (GUI y of its top), in a 854 x 480 window.
int labelPixels(const X11Capture& cap, int guiY)
{
    return GameWindow_countPixels(cap, {cap.width / 2 - 100, guiY * 2 + 12, cap.width / 2 + 100, guiY * 2 + 28},
                                  GameWindow_isWhite);
}

bool menuOpen(const X11Capture& cap)
{
    // "Game menu" and "Options..." (the pointer, over another button, turns that one's label yellow).
    int title = GameWindow_countPixels(cap, {cap.width / 2 - 60, 78, cap.width / 2 + 60, 98}, GameWindow_isWhite);
    return title > 40 && labelPixels(cap, 60) > 40;
}

// The mean difference (0..255 a channel) of two captures just above the
// crosshair, where the block under it is seen from above and the hand, which
// swings up to the crosshair from below at a press, does not reach.
double middleDifference(const X11Capture& a, const X11Capture& b)
{
    double sum = 0;
    int n = 0;
    for (int y = a.height / 2 - 110; y < a.height / 2 - 10; y++)
        for (int x = a.width / 2 - 100; x < a.width / 2 + 100; x++, n += 3) {
            size_t i = ((size_t)y * a.width + x) * 3;
            for (int c = 0; c < 3; c++) sum += std::abs(a.rgb[i + c] - b.rgb[i + c]);
        }
    return sum / n;
}

ino_t inodeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(MenuClick, TheClickThatClosesTheMenuActsOnNothing)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
    Math_initTables();
    BlockTypes_init();
    struct Case {
        const char* what;
        int ground, onGround;  // the block under the feet, and the one standing on it (0 none)
        // Seen once the press in the game has dug: the picture now, and before the press.
        bool (*dug)(const X11Capture& now, const X11Capture& before);
    } cases[] = {
        // Lit, the TNT flashes white, the player drops into its place, it goes off.
        {"TNT under the crosshair", BLOCK_TNT, 0,
         [](const X11Capture& now, const X11Capture& before) { return middleDifference(now, before) > 30.0; }},
        // The yellow flower and then the dirt of the grass under it come into the
        // first two slots, in either order.
        {"a flower under the crosshair", BLOCK_GRASS, BLOCK_FLOWER_1,
         [](const X11Capture& now, const X11Capture&) {
             return GameWindow_slotFilled(now, 0) || GameWindow_slotFilled(now, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = Test_gameDir("menu-click");
        std::string path = dir + "/level.dat";
        ASSERT_TRUE(SavedLevel_generate(path));
        int x = 0, top = 0, z = 0;
        {
            SavedLevel s;
            ASSERT_TRUE(s.load(path) && s.playerRestored);
            x = (int)s.player.e.x, z = (int)s.player.e.z;
            top = Level_getHighestTile(&s.level, x, z);
            Level_setTileNotifyNone(&s.level, x, top - 1, z, c.ground);
            Level_setTileNotifyNone(&s.level, x, top, z, c.onGround);
            // Standing on it, looking straight down; no mob to interfere.
            Entity_setPos(&s.player.e, x + 0.5f, top + 0.95f, z + 0.5f);
            s.player.e.xRot = s.player.e.xRotO = 90.0f;
            s.world->entities.mobCount = 0;
            ASSERT_TRUE(s.save(path));
        }
        int target = c.onGround ? top : top - 1;
        int targetId = c.onGround ? c.onGround : c.ground;

        GameRun game;
        ASSERT_TRUE(Test_startGame(&game, dir, {}, GameWindow_hudDrawn)) << game.trouble;
        X11Capture cap;
        ASSERT_TRUE(Xdo_focus(game.window));
        // The game menu, then "Back to game" held on in the game for eight ticks:
        // a flower would be dug, or the TNT lit, in two.
        Xdo("key Escape");
        ASSERT_TRUE(GameWindow_waitFor(game.window, menuOpen, 60000, &cap)) << "the game menu did not open";
        Xdo("mousemove --window " + std::to_string(game.window) + " 427 390");
        Xdo("mousedown 1");
        ASSERT_TRUE(GameWindow_waitFor(game.window, [](const X11Capture& k) { return !menuOpen(k); }, 60000, &cap))
            << "the menu did not close";
        ASSERT_TRUE(GameWindow_ticksPass(game.window, 8)) << "the hotbar did not answer its keys";
        Xdo("mouseup 1");
        ino_t before = inodeOf(path);
        Xdo("key Escape");
        bool reopened = GameWindow_waitFor(game.window, menuOpen, 60000, &cap);
        if (!reopened) X11_writePng(cap, dir + "/menu-again.png");
        ASSERT_TRUE(reopened) << "the game menu did not open again; capture in " << dir;
        Xdo("mousemove --window " + std::to_string(game.window) + " 427 236");  // "Save level.."
        Xdo("mousedown 1");
        ASSERT_TRUE(GameWindow_waitFor(game.window, [](const X11Capture& k) { return !menuOpen(k); }, 60000, &cap));
        Xdo("mouseup 1");
        int64_t until = Clock_millis() + 60000;
        while (inodeOf(path) == before && Clock_millis() < until) usleep(20000);
        ASSERT_NE(inodeOf(path), before) << "\"Save level..\" saved nothing";
        {
            SavedLevel s;
            ASSERT_TRUE(s.load(path) && s.playerRestored);
            EXPECT_EQ(Level_getTile(&s.level, x, target, z), targetId) << "the menu's click acted on the block";
            EXPECT_EQ(s.world->entities.primedTntCount, 0) << "the menu's click lit the TNT";
        }

        // Pressed and held in the game: the block goes (a flower, then the grass
        // under it, is dug), held until that shows.
        X11Capture pressed;
        ASSERT_TRUE(GameWindow_capture(game.window, &pressed));
        Xdo("mousedown 1");
        bool dug = GameWindow_waitFor(
            game.window, [&](const X11Capture& k) { return c.dug(k, pressed); }, 60000, &cap);
        Xdo("mouseup 1");
        if (!dug) X11_writePng(cap, dir + "/not-dug.png");
        EXPECT_TRUE(dug) << "holding the button in the game showed no block dug; capture in " << dir;
        std::string err;
        ASSERT_EQ(GameRun_stop(&game, &err), 0) << err;
        SavedLevel after;
        ASSERT_TRUE(after.load(path) && after.playerRestored);
        EXPECT_NE(Level_getTile(&after.level, x, target, z), targetId) << "holding the button in the game dug nothing";
        if (c.onGround) {
            EXPECT_NE(Level_getTile(&after.level, x, top - 1, z), c.ground) << "the grass was not dug";
        }
    }
}
