// Window callbacks: they run inside glfwPollEvents and only queue events; the
// next game tick takes them in order.
#include "game/game.h"

#include <GLFW/glfw3.h>

void Input_queue(int32_t kind, int32_t code, bool pressed)
{
    if (game.inputCount >= INPUT_QUEUE_CAPACITY) return;  // a full queue drops the event
    game.inputQueue[game.inputCount++] = InputEvent{kind, code, (uint8_t)(pressed ? 1 : 0)};
}

static void onKey(GLFWwindow*, int key, int /*scancode*/, int action, int /*mods*/)
{
    if (action == GLFW_REPEAT) return;
    Input_queue(INPUT_KEY, key, action == GLFW_PRESS);
}

static void onMouseButton(GLFWwindow*, int button, int action, int /*mods*/)
{
    if (action == GLFW_REPEAT) return;
    Input_queue(INPUT_MOUSE, button, action == GLFW_PRESS);
}

static void onScroll(GLFWwindow*, double /*dx*/, double dy)
{
    if (dy > 0) Input_queue(INPUT_SCROLL, +1, true);
    else if (dy < 0) Input_queue(INPUT_SCROLL, -1, true);
}

static void onChar(GLFWwindow*, unsigned int /*codepoint*/)
{
    // Characters only matter to open screens, which arrive with the menus.
}

void Input_install(GLFWwindow* window)
{
    glfwSetKeyCallback(window, onKey);
    glfwSetScrollCallback(window, onScroll);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetCharCallback(window, onChar);
}

void Input_mouseLook()
{
    if (glfwGetInputMode(game.window, GLFW_CURSOR) != GLFW_CURSOR_DISABLED) return;
    double cx = 0, cy = 0;
    int w = 0, h = 0;
    glfwGetCursorPos(game.window, &cx, &cy);
    glfwGetWindowSize(game.window, &w, &h);
    float dx = (float)(cx - w * 0.5), dy = (float)(cy - h * 0.5);
    if (!game.options.invertYMouse) dy = -dy;
    Player_turn(&game.player, dx, dy);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}
