// Keys reaching the screens through the real callbacks and tick: the block
// grid opened and closed by "Build" and closed by Escape without the game menu
// opening, F2 over a menu, and nothing typed while a new level is made.
#include "game/input.h"
#include "game/screen_control.h"
#include "game_fixture.h"

#include <GLFW/glfw3.h>

#include "ui/block_select.h"
#include "ui/chat_screen.h"
#include "ui/menus.h"

namespace {

class ScreenKeys : public GameLevel {
protected:
    void SetUp() override
    {
        GameLevel::SetUp();
        Game_installUiHooks();
    }
    void press(int key)
    {
        Input_onKey(key, GLFW_PRESS);
        Input_onKey(key, GLFW_RELEASE);
        tick();
    }
};

}  // namespace

TEST_F(ScreenKeys, BuildOpensTheGridAndTheClosingKeyGoesNoFurther)
{
    press(GLFW_KEY_B);
    ASSERT_TRUE(BlockSelect_isOpen(game.currentScreen));
    press(GLFW_KEY_B);
    EXPECT_EQ(game.currentScreen, nullptr) << "B must close the grid, not reopen it";
    press(GLFW_KEY_B);
    ASSERT_TRUE(BlockSelect_isOpen(game.currentScreen));
    press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(game.currentScreen, nullptr) << "Escape closing the grid must not open the game menu";
    press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(game.currentScreen, &GameMenu_get()->screen);
}

TEST_F(ScreenKeys, WalkingGoesOnWhileTheGridIsOpen)
{
    press(GLFW_KEY_B);
    Input_onKey(GLFW_KEY_W, GLFW_PRESS);
    tick();
    EXPECT_TRUE(BlockSelect_isOpen(game.currentScreen));
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_FORWARD], 1);
}

TEST_F(ScreenKeys, ScreenshotOverAMenuAndNoInputDuringANewLevel)
{
    Game_openGameMenu();
    Input_onKey(GLFW_KEY_F2, GLFW_PRESS);
    EXPECT_TRUE(game.screenshotRequested);
    EXPECT_EQ(game.currentScreen, &GameMenu_get()->screen);
    Game_closeScreen();

    Screen* chat = ChatScreen_build(427, nullptr, "anonymous");
    Game_openScreen(chat);
    game.progressActive = true;
    Input_onChar('a');
    Input_onKey(GLFW_KEY_ESCAPE, GLFW_PRESS);
    game.progressActive = false;
    EXPECT_EQ(game.currentScreen, chat);
    Input_onChar('a');
    EXPECT_EQ(ChatScreen_get()->length, 1);
}
