// Opening and closing the one screen the game shows over the world, with the
// cursor grab that goes with it.
#include <GLFW/glfw3.h>

#include <cstring>

#include "game/game.h"

void Game_openScreen(Screen* screen)
{
    if (!screen) {
        Game_closeScreen();
        return;
    }
    game.currentScreen = screen;
    memset(game.player.keys, 0, sizeof game.player.keys);
    if (game.window) glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void Game_closeScreen()
{
    game.currentScreen = nullptr;
    if (!game.window) return;
    int w = 0, h = 0;
    glfwGetWindowSize(game.window, &w, &h);
    glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}
