// Opening and closing the one screen the game shows over the world, with the
// cursor grab that goes with it.
#include <GLFW/glfw3.h>

#include "game/game.h"

void Game_openScreen(Screen* screen)
{
    if (!screen) {
        Game_closeScreen();
        return;
    }
    game.currentScreen = screen;
    Player_releaseAllKeys(&game.player);
    game.mouseGrabbed = 0;
    if (game.window) glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void Game_closeScreen()
{
    game.currentScreen = nullptr;
    game.mouseGrabbed = 1;
    if (!game.window) return;
    int w = 0, h = 0;
    glfwGetWindowSize(game.window, &w, &h);
    glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}

// The menus arrive with their own screens; until then Escape opens nothing.
void Game_openGameMenu() {}

bool Game_screenKey(int /*key*/)
{
    return false;
}

void Game_guiMousePos(int* x, int* y)
{
    *x = *y = 0;
    if (!game.window) return;
    int fbw = 0, fbh = 0, ww = 0, wh = 0;
    double cx = 0, cy = 0;
    glfwGetFramebufferSize(game.window, &fbw, &fbh);
    glfwGetWindowSize(game.window, &ww, &wh);
    glfwGetCursorPos(game.window, &cx, &cy);
    if (fbh <= 0 || ww <= 0 || wh <= 0) return;
    int guiWidth = fbw * 240 / fbh;
    *x = (int)cx * guiWidth / ww;
    *y = 239 - ((wh - 1 - (int)cy) * 240 / wh);
}
