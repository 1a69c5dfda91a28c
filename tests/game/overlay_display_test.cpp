// The HUD and the game-over screen drawn by the game over a small hand-built
// level with the committed resources: hearts, bubbles under water, hotbar,
// chat; a dead player's screen, and a new level from it. With
// STONEWICK_SHOT_DIR set the pictures are kept there (docs/screenshots).
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/math_tables.h"
#include "game/block_editing.h"
#include "game/game.h"
#include "game/screen_control.h"
#include "mesh/block_shapes.h"
#include "render/gl_context.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "ui/block_select.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"
#include "world/block.h"

namespace {

// Stone up to y 2 and sand at y 3 make the floor. On it stand a block of water at x 4 to 11, z 6
// to 13, and a grass ledge at z 0 to 2, both filling y 4 to 7, so their tops are at height 8. The
// rest is air.
void buildPool(Level* level)
{
    Level_init(level, 16, 16, 16);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++) {
            for (int y = 0; y < 4; y++) Level_setTileNotifyNone(level, x, y, z, y == 3 ? BLOCK_SAND : BLOCK_STONE);
            bool pool = x >= 4 && x < 12 && z >= 6 && z < 14;
            for (int y = 4; y < 8; y++)
                Level_setTileNotifyNone(level, x, y, z, pool ? BLOCK_STILL_WATER : (z < 3 ? BLOCK_GRASS : 0));
        }
    // One light pass over the full 16 by 16 area, after the last tile is set, so that it works on
    // finished columns.
    Level_calcLightDepths(level, 0, 0, 16, 16);
}

// Fills the one global game that the tests share, and makes GL calls, so REQUIRE_GL_WINDOW() has
// to come first. It sets up the renderer and the level anew each time; every test therefore ends
// by shutting down the one and destroying the other.
void setUp()
{
    Math_initTables();
    BlockTypes_init();
    BlockShapes_install();
    game.window = GlWindow_get();
    Options_setDefaults(&game.options);
    // Points the options at a temporary folder, so a save during a test cannot touch a real
    // options.txt.
    snprintf(game.options.path, sizeof game.options.path, "%s/options.txt", Test_tempDir("overlay").c_str());
    game.options.showFrameRate = 1;
    snprintf(game.fpsText, sizeof game.fpsText, "%s", "60 fps, 3 chunk updates");
    snprintf(game.playerName, sizeof game.playerName, "%s", "anonymous");
    Game_loadTextures();
    Game_installUiHooks();
    game.levelGen = LevelGenConfig_defaults();
    buildPool(&game.world.level);
    Render_init(&game.renderer, nullptr);
    Render_attachLevel(&game.renderer, &game.world.level, game.textureTerrain);
    // Wipes the score, health and inventory an earlier test left, before the player is set up
    // again.
    game.world.player = Player{};
    Player_init(&game.world.player, &game.world);
    Entity_setPos(&game.world.player.e, 8.0f, 6.0f, 12.5f);  // eyes under water, looking over the pool
    game.world.player.e.xRot = 20.0f;
    game.world.player.e.yRot = 0.0f;
    Entity_beginTick(&game.world.player.e);
    Game_resetBlockEditing();  // nothing in the hand
    game.currentScreen = nullptr;
    game.chat = ChatHistory{};
    glViewport(0, 0, 854, 480);
    GlContext_setFixedState();
}

// The world goes first and the overlay on top of it. No buffers are swapped here, which is why
// keep() reads the back buffer.
void drawFrame()
{
    Game_renderFrame(0.0f);
    Game_drawOverlay(0.0f);
}

// Saves the current picture and returns its path. An environment variable that is set but empty
// counts as not set, and the picture goes to a temporary folder.
std::string keep(const char* name)
{
    const char* dir = getenv("STONEWICK_SHOT_DIR");
    std::string path = std::string(dir && dir[0] ? dir : Test_tempDir("overlay-shots").c_str()) + "/" + name;
    std::vector<uint8_t> rgba(854 * 480 * 4), flipped(854 * 480 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL hands rows over from the bottom up and the picture is wanted from the top down, so
    // row 0 is taken from row 479.
    for (int y = 0; y < 480; y++) memcpy(&flipped[(size_t)y * 854 * 4], &rgba[(size_t)(479 - y) * 854 * 4], 854 * 4);
    // Sets every fourth byte, the alpha, to opaque; blending can leave other values there, which
    // would make parts of the PNG see-through.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    Png_write(path, 854, 480, flipped);
    return path;
}

// Takes GUI units, which are two window pixels wide and high, so the 854 by 480 window is 427 by
// 240 units. The added 1 picks the second pixel of the unit: gui(126, 212) reads window pixel 253,
// 425.
GlPixel gui(int x, int y)
{
    return GlWindow_readPixel(2 * x + 1, 2 * y + 1);
}

}  // namespace

TEST(Overlay, HudUnderWaterWithHeartsBubblesHotbarAndChat)
{
    REQUIRE_GL_WINDOW();
    setUp();
    Player& p = game.world.player;
    p.e.health = 7;
    p.e.lastHealth = 7;
    p.e.airSupply = 150;
    p.score = 120;
    p.arrows = 17;
    const int ids[9] = {BLOCK_STONE,  BLOCK_GRASS, BLOCK_WOOD, BLOCK_GLASS, BLOCK_LOG,
                        BLOCK_LEAVES, BLOCK_SAND,  -1,         BLOCK_TNT};
    // Each filled slot gets its own count, 1 + 7 * k: 1 in the first, 43 in the seventh, 57 for
    // the TNT in the last. Slot 7 has id -1 for empty, and so a count of 0.
    for (int k = 0; k < 9; k++) {
        p.inventory.slots[k] = ids[k];
        p.inventory.count[k] = ids[k] > 0 ? 1 + 7 * k : 0;
    }
    p.inventory.popTime[2] = 1;  // a block just picked up
    p.inventory.selected = 1;
    Chat_addLine(&game.chat, "Welcome to the server!");
    Chat_addLine(&game.chat, "&eanonymous&f: the pool is deep");
    Chat_addLine(&game.chat, "Saved screenshot as 2026-03-04_05.06.07.png");
    drawFrame();
    drawFrame();
    // Checked before keep() makes GL calls of its own, so an error here comes from setting up or
    // drawing.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    keep("hud-under-water.png");

    // Health 7: three full hearts, one half, six empty; the first heart's centre is red.
    GlPixel heart = gui(213 - 91 + 4, 212);
    EXPECT_GT(heart.r, 150);
    EXPECT_LT(heart.g, 90);
    // 150 of 300 air: five bubbles, the sixth place is water seen through.
    GlPixel bubble = gui(213 - 91 + 4, 203);
    // Six places further along the same row, x 174 against 126. Only blue is compared, as the two
    // need only differ.
    GlPixel noBubble = gui(213 - 91 + 8 * 6 + 4, 203);
    EXPECT_NE(bubble.b, noBubble.b);
    // The score ends two units from the right edge (427 - 2).
    bool inkNearEdge = false, inkPastEdge = false;
    // Any bright pixel in the six columns up to x 424 counts as ink, so the test does not depend
    // on the shape of the last digit. Column 426, the last on screen, must have none.
    for (int y = 2; y < 10; y++) {
        for (int x = 419; x < 425; x++) inkNearEdge |= gui(x, y).r > 200;
        inkPastEdge |= gui(426, y).r > 200;
    }
    EXPECT_TRUE(inkNearEdge);
    EXPECT_FALSE(inkPastEdge);
    // The renderer goes first because it was given a pointer to this level.
    Render_shutdown(&game.renderer);
    Level_destroy(&game.world.level);
}

TEST(Overlay, GameOverThenASmallNewLevel)
{
    REQUIRE_GL_WINDOW();
    setUp();
    // Above the grass ledge, clear of the pool.
    Entity_setPos(&game.world.player.e, 8.0f, 9.0f, 2.0f);
    Entity_beginTick(&game.world.player.e);
    game.world.player.score = 42;
    game.world.player.e.health = 0;
    game.world.player.e.deathTime = 20;
    // With the player's health at 0, asking for no screen brings up the game-over screen instead
    // of returning to play.
    Game_openScreen(nullptr);
    ASSERT_EQ(game.currentScreen, &GameOver_get()->screen);
    drawFrame();
    drawFrame();
    keep("game-over.png");
    // "Generate new level..." is an enabled button; "Load level.." greyed.
    GlPixel enabled = gui(118, 60 + 72 + 10), disabled = gui(118, 60 + 96 + 10);
    EXPECT_GT(enabled.r, disabled.r + 20);

    Screen* over = game.currentScreen;
    // Clicks are in GUI units too: 118, 142 is the point read above on the enabled button.
    over->mouseClicked(over, 118, 142, 0);
    ASSERT_EQ(game.currentScreen, &NewLevelScreen_get()->screen);
    Screen* sizes = game.currentScreen;
    sizes->mouseClicked(sizes, 118, 70, 0);  // "Small"
    // The level is made inside the click, so its size, the fresh player and the closed screen can
    // be checked as soon as the call returns.
    EXPECT_EQ(game.world.level.width, 128);
    EXPECT_EQ(game.world.level.height, 128);
    EXPECT_EQ(game.world.player.e.health, 20);
    EXPECT_EQ(game.world.player.score, 0);
    EXPECT_EQ(game.world.player.inventory.slots[8], BLOCK_TNT);
    EXPECT_EQ(game.currentScreen, nullptr);
    EXPECT_FALSE(game.progressActive);
    Render_shutdown(&game.renderer);
    // This is the new small level, which took the place of the pool in the same field.
    Level_destroy(&game.world.level);
}

TEST(Overlay, BlockGridOverTheWorld)
{
    REQUIRE_GL_WINDOW();
    setUp();
    Entity_setPos(&game.world.player.e, 8.0f, 9.0f, 2.0f);
    Entity_beginTick(&game.world.player.e);
    // Uses the key bound to Build, not a fixed code, so the test goes through the binding as a key
    // press would.
    ASSERT_TRUE(Game_screenKey(game.options.keyBindings[KEY_BUILD].key));
    Screen* grid = game.currentScreen;
    ASSERT_TRUE(BlockSelect_isOpen(grid));
    Game_renderFrame(0.0f);
    Game_renderFrame(0.0f);
    Game_drawOverlay(0.0f);
    // Draws the grid once more with a chosen pointer position, 185, 87, so the highlighted cell
    // does not depend on where the real pointer is.
    grid->render(grid, 213 - 100 + 24 * 3, 120 - 57 + 24);  // one cell hovered
    keep("block-selection-hovered.png");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    Game_closeScreen();
    Render_shutdown(&game.renderer);
    Level_destroy(&game.world.level);
}
