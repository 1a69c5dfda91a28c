// Opening and closing screens without a window: the game-over rule, the game
// menu, the block grid on "Build" with its closing key consumed, F2 and chat.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/net_play.h"
#include "game/screen_control.h"
#include "ui/block_select.h"
#include "ui/chat_screen.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"

namespace {

// Every test here works on the one global game object, so SetUp puts back the parts these tests
// touch: options, screen, player, network state and flags. The chat history and the tick count are
// not reset, so a test that reads them must compare with the value it started from.
struct ScreenControl : ::testing::Test {
    void SetUp() override
    {
        Options_setDefaults(&game.options);
        // The folder in this path does not exist, so saving the options fails and no test can
        // overwrite a real options file.
        snprintf(game.options.path, sizeof game.options.path, "/nonexistent-dir/options.txt");
        game.currentScreen = nullptr;
        game.world.player = Player{};
        // A player at zero health counts as dead, and closing any screen would then bring up the
        // game-over screen instead of none.
        game.world.player.e.health = 20;
        NetPlay_setState(NET_OFF);
        game.world.rules.levelTicksOnServer = 0;
        game.progressActive = false;
        game.screenshotRequested = false;
        Inventory_init(&game.world.player.inventory);
        Game_installUiHooks();
    }
    void TearDown() override
    {
        // Assigned directly, since Game_closeScreen would leave the game-over screen up after a
        // test that ends with a dead player.
        game.currentScreen = nullptr;
        NetPlay_setState(NET_OFF);
    }
};

}  // namespace

TEST_F(ScreenControl, ADeadPlayerAlwaysHasTheGameOverScreen)
{
    Game_openGameMenu();
    EXPECT_EQ(game.currentScreen, &GameMenu_get()->screen);
    Game_closeScreen();
    EXPECT_EQ(game.currentScreen, nullptr);

    game.world.player.e.health = 0;
    game.world.player.score = 31;
    // Asking for no screen while health is 0 gives the game-over screen instead. Game_closeScreen
    // and Escape below must end in the same place, or a dead player could get back into the level.
    Game_openScreen(nullptr);
    ASSERT_EQ(game.currentScreen, &GameOver_get()->screen);
    // The screen keeps a pointer to the player's score, not a copy of the 31.
    EXPECT_EQ(GameOver_get()->score, &game.world.player.score);
    Game_closeScreen();
    EXPECT_EQ(game.currentScreen, &GameOver_get()->screen);
    game.currentScreen->keyPressed(game.currentScreen, 0, KEY_ESCAPE);
    EXPECT_EQ(game.currentScreen, &GameOver_get()->screen);
    EXPECT_TRUE(GameOver_get()->buttons[0].enabled);
    game.world.rules.levelTicksOnServer = 1;  // multiplayer: no local level may replace the server's, the way on is Respawn
    // Opening again sets the buttons up afresh, so the first one now follows the changed rule.
    Game_openScreen(nullptr);
    EXPECT_EQ(GameOver_get()->buttons[0].id, GAME_OVER_RESPAWN);
    EXPECT_STREQ(GameOver_get()->buttons[0].text, "Respawn");
}

TEST_F(ScreenControl, OpeningReleasesMovementKeys)
{
    game.world.player.keys[0] = 1;
    game.world.player.keys[4] = 1;
    Game_openGameMenu();
    for (uint8_t k : game.world.player.keys) EXPECT_EQ(k, 0);
}

TEST_F(ScreenControl, BuildOpensAndClosesTheGridAndTheClosingKeyGoesNoFurther)
{
    const int build = game.options.keyBindings[KEY_BUILD].key;
    // The result says whether the key was used up here; false leaves it for the rest of the game's
    // key handling.
    EXPECT_TRUE(Game_screenKey(build));
    ASSERT_TRUE(BlockSelect_isOpen(game.currentScreen));
    EXPECT_EQ(BlockSelect_get()->inventory, &game.world.player.inventory);
    EXPECT_TRUE(Game_screenKey(build));  // the key pass asks first: closed, consumed
    EXPECT_EQ(game.currentScreen, nullptr);

    // The grid's own handler closes it: the same press, passed on, is still consumed.
    for (int key : {build, (int)KEY_ESCAPE}) {
        EXPECT_TRUE(Game_screenKey(build));
        Screen* grid = game.currentScreen;
        // Calling the handler directly closes the grid without Game_screenKey knowing of the press
        // beforehand. The same key given to it next must return true and open nothing; that holds
        // for one press only, as the second pass opens the grid again in the same tick.
        grid->keyPressed(grid, 0, key);
        EXPECT_EQ(game.currentScreen, nullptr);
        EXPECT_TRUE(Game_screenKey(key)) << key;  // neither the grid again nor the game menu
        EXPECT_EQ(game.currentScreen, nullptr);
    }
    // A new tick, so that nothing left from the closings above can answer for the keys below.
    game.tickCount += 1;
    // A rebound "Build" follows the binding.
    game.options.keyBindings[KEY_BUILD].key = 71;
    EXPECT_FALSE(Game_screenKey(build));
    EXPECT_TRUE(Game_screenKey(71));
    EXPECT_TRUE(BlockSelect_isOpen(game.currentScreen));
    EXPECT_FALSE(Game_screenKey(87));  // walking keys stay the game's
    Game_closeScreen();
    // An unbound "Build" opens nothing on an unknown key.
    game.options.keyBindings[KEY_BUILD].key = -1;
    // GLFW reports a key it does not know as -1, the same value as the unbound binding, so a plain
    // comparison would match and open the grid.
    EXPECT_FALSE(Game_screenKey(-1));
    EXPECT_EQ(game.currentScreen, nullptr);
}

TEST_F(ScreenControl, OtherMenusLeaveTheBuildKeyAlone)
{
    Game_openGameMenu();
    EXPECT_FALSE(Game_screenKey(game.options.keyBindings[KEY_BUILD].key));
    EXPECT_EQ(game.currentScreen, &GameMenu_get()->screen);
}

TEST_F(ScreenControl, ScreenshotAndChatKeys)
{
    EXPECT_TRUE(Game_screenKey(KEY_F2));
    EXPECT_TRUE(game.screenshotRequested);
    const int chat = game.options.keyBindings[KEY_CHAT].key;
    EXPECT_FALSE(Game_screenKey(chat));  // single-player has no chat line
    EXPECT_EQ(game.currentScreen, nullptr);
    NetPlay_setState(NET_PLAYING);
    // The name is 20 characters long and is set before the key builds the chat screen; the limit
    // of 42 below is the one expected for it.
    snprintf(game.playerName, sizeof game.playerName, "%s", "twentycharactername_");
    EXPECT_TRUE(Game_screenKey(chat));
    ASSERT_EQ(game.currentScreen, &ChatScreen_get()->screen);
    EXPECT_EQ(ChatScreen_get()->limit, 42);
}

TEST_F(ScreenControl, NoScreenKeysDuringAProgressOperation)
{
    game.progressActive = true;
    // True although nothing opens: the key is swallowed, so it cannot act on a level that is still
    // being worked on.
    EXPECT_TRUE(Game_screenKey(game.options.keyBindings[KEY_BUILD].key));
    EXPECT_EQ(game.currentScreen, nullptr);
    game.progressActive = false;
}

TEST_F(ScreenControl, OptionChangesSurviveAnUnwritableFile)
{
    Game_openGameMenu();
    Screen* options = OptionsScreen_build(427, nullptr, game.currentScreen);
    Game_openScreen(options);
    // A reference, so the text read after the click is the button's new one.
    const Button& music = OptionsScreen_get()->buttons[OPTION_MUSIC];
    int chatBefore = game.chat.count;
    options->mouseClicked(options, music.x + 1, music.y + 1, 0);
    // The failed save does not undo the change: the option stays off in memory, and one chat line,
    // the newest at index 0, reports the failure.
    EXPECT_EQ(game.options.music, 0);
    EXPECT_STREQ(music.text, "Music: OFF");
    EXPECT_EQ(game.chat.count, chatBefore + 1);
    EXPECT_STREQ(game.chat.lines[0].text, "Could not save options.txt");
}

TEST_F(ScreenControl, ErrorScreenEndsNetworkPlay)
{
    NetPlay_setState(NET_AWAITING_LEVEL);
    Game_showError("Connection lost", "reason");
    EXPECT_EQ(game.currentScreen, &ErrorScreen_get()->screen);
    EXPECT_EQ(NetPlay_state(), NET_OFF);
    EXPECT_FALSE(NetPlay_waitingForLevel()) << "the error screen is drawn";
    // Set by hand because the first error has already ended network play; the client error must
    // clear it too, or the local level would go on waiting for a server to tick it.
    game.world.rules.levelTicksOnServer = 1;
    Game_showClientError();
    EXPECT_STREQ(ErrorScreen_get()->title, "Client error");
    EXPECT_FALSE(game.world.rules.levelTicksOnServer);
}
