// Window callbacks: they run inside glfwPollEvents. With a screen open that
// takes the input itself, keys and characters go straight to it; otherwise
// events are queued and the next game tick takes them in order.
#include "game/input.h"
#include "game/fullscreen.h"
#include "game/game.h"
#include "game/screen_control.h"

#include <GLFW/glfw3.h>

#include <cstring>

// Turns window events and polled button state into one record for the game's ticks and frames. The
// key, button and scroll callbacks either hand an event to the open screen or append it to a
// bounded queue, which a tick takes whole. Held buttons, shift and the cursor mode are sampled by
// Input_poll instead, and Input_noteHeldButtons works on the flags that sampling left. The
// functions share this static record without a lock, so they belong on the thread that runs the
// callbacks.
static InputState input;

const InputState* Input_state()
{
    return &input;
}

void Input_reset()
{
    memset((void*)&input, 0, sizeof input);
}

const InputEvent* Input_takeQueue(int32_t* count)
{
    *count = input.count;
    // Entries stay in place; an event queued while the caller still walks them overwrites the
    // first one.
    input.count = 0;
    return input.queue;
}

void Input_dropQueue()
{
    input.count = 0;
}

void Input_queue(int32_t kind, int32_t code, bool pressed)
{
    if (input.count < INPUT_QUEUE_CAPACITY) {
        input.queue[input.count++] = InputEvent{kind, code, (uint8_t)(pressed ? 1 : 0)};
        return;
    }
    // Full: presses and scrolls are dropped. A release is kept unless the key's
    // last queued event already is a release (with presses dropped, that one
    // says everything), so each key or button takes at most one reserve entry.
    if (pressed || kind == INPUT_SCROLL) return;
    // Searching backwards finds the key's latest event. If its press is still queued, or was taken
    // by an earlier tick, the release must be kept; a second release stops here.
    for (int32_t i = input.count - 1; i >= 0; i--) {
        const InputEvent& ev = input.queue[i];
        if (ev.kind == kind && ev.code == code) {
            if (!ev.pressed) return;
            break;
        }
    }
    if (input.count < INPUT_QUEUE_CAPACITY + INPUT_RELEASE_RESERVE) {
        input.queue[input.count++] = InputEvent{kind, code, 0};
    }
}

static bool screenTakesInput()
{
    return game.currentScreen && !game.currentScreen->passInput;
}

void Input_onKey(int key, int action)
{
    // F11 works everywhere, over every screen, and goes no further.
    if (key == GLFW_KEY_F11) {
        if (action == GLFW_PRESS) Game_toggleFullscreen();
        return;
    }
    if (screenTakesInput()) {
        Screen* s = game.currentScreen;
        // F2 works over every screen; nothing reaches a screen while a new level is made.
        if (action == GLFW_PRESS && Game_screenKey(key)) return;
        // Releases are not passed to screens, and repeats only to a screen that asks for them.
        bool deliver = action == GLFW_PRESS || (action == GLFW_REPEAT && s->keyRepeats);
        if (deliver && s->keyPressed) s->keyPressed(s, 0, key);
        return;
    }
    // A held key thus queues one press and one release, however long it is down.
    if (action == GLFW_REPEAT) return;
    Input_queue(INPUT_KEY, key, action == GLFW_PRESS);
}

void Input_onMouseButton(int button, int action)
{
    if (action == GLFW_REPEAT) return;
    // The range check keeps the middle button (2) out of the two-entry array. Marking comes before
    // routing, so a click over a screen that passes input on is marked too.
    if (game.currentScreen && action == GLFW_PRESS && button >= 0 && button < 2) input.buttonFromScreen[button] = 1;
    if (screenTakesInput()) return;
    Input_queue(INPUT_MOUSE, button, action == GLFW_PRESS);
}

void Input_onScroll(double dy)
{
    if (game.currentScreen) return;
    // Only the sign of the scroll counts: 0.5 and 3.0 both queue a single +1.
    if (dy > 0) Input_queue(INPUT_SCROLL, +1, true);
    else if (dy < 0) Input_queue(INPUT_SCROLL, -1, true);
}

void Input_onChar(unsigned int codepoint)
{
    Screen* s = game.currentScreen;
    if (game.progressActive) return;
    // Characters arrive with key 0 and keys with character 0, so typing "a" can make two calls:
    // (0, 65), then (97, 0).
    if (s && codepoint <= 127 && s->keyPressed) s->keyPressed(s, (int)codepoint, 0);
}

static void onKey(GLFWwindow*, int key, int /*scancode*/, int action, int /*mods*/)
{
    Input_onKey(key, action);
}

static void onMouseButton(GLFWwindow*, int button, int action, int /*mods*/)
{
    Input_onMouseButton(button, action);
}

static void onScroll(GLFWwindow*, double /*dx*/, double dy)
{
    Input_onScroll(dy);
}

static void onChar(GLFWwindow*, unsigned int codepoint)
{
    Input_onChar(codepoint);
}

void Input_install(GLFWwindow* window)
{
    glfwSetKeyCallback(window, onKey);
    glfwSetScrollCallback(window, onScroll);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetCharCallback(window, onChar);
}

void Input_poll()
{
    if (!game.window) return;
    input.buttonHeld[0] = glfwGetMouseButton(game.window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    input.buttonHeld[1] = glfwGetMouseButton(game.window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS;
    input.shiftHeld = glfwGetKey(game.window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS ||
                     glfwGetKey(game.window, GLFW_KEY_RIGHT_SHIFT) == GLFW_PRESS;
    input.mouseGrabbed = glfwGetInputMode(game.window, GLFW_CURSOR) == GLFW_CURSOR_DISABLED;
}

void Input_setButtonHeld(int button, bool held)
{
    if (button >= 0 && button < 2) input.buttonHeld[button] = held ? 1 : 0;
}

void Input_setShiftHeld(bool held)
{
    input.shiftHeld = held ? 1 : 0;
}

void Input_grabMouse()
{
    input.mouseGrabbed = 1;
    if (!game.window) return;
    int w = 0, h = 0;
    glfwGetWindowSize(game.window, &w, &h);
    glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}

void Input_freeMouse()
{
    input.mouseGrabbed = 0;
    if (game.window) glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

bool Input_pollScreenClick()
{
    bool down = glfwGetMouseButton(game.window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    // Comparing with the last poll reports a button held over many frames once.
    bool pressed = down && !input.leftButtonWasDown;
    input.leftButtonWasDown = down;
    if (pressed) input.buttonFromScreen[0] = 1;
    return pressed;
}

void Input_consumeKey(int key, int32_t tick)
{
    input.consumedKey = key;
    input.consumedKeyTick = tick;
}

bool Input_takeConsumedKey(int key, int32_t tick)
{
    // The tick must match as well, so an entry nobody took goes stale by itself.
    if (key != input.consumedKey || input.consumedKeyTick != tick) return false;
    input.consumedKey = 0;
    return true;
}

void Input_noteHeldButtons()
{
    for (int b = 0; b < 2; b++) {
        // A button held with no screen open keeps its mark unchanged; that carries the mark past
        // the moment the screen closes.
        if (!input.buttonHeld[b]) input.buttonFromScreen[b] = 0;
        else if (game.currentScreen) input.buttonFromScreen[b] = 1;
    }
}

void Input_mouseLook()
{
    if (glfwGetInputMode(game.window, GLFW_CURSOR) != GLFW_CURSOR_DISABLED) return;
    double cx = 0, cy = 0;
    int w = 0, h = 0;
    glfwGetCursorPos(game.window, &cx, &cy);
    glfwGetWindowSize(game.window, &w, &h);
    // In an 800 by 600 window a cursor at (410, 290) gives dx 10 and dy -10. Window y grows
    // downwards, so dy is negated unless the mouse is inverted.
    float dx = (float)(cx - w * 0.5), dy = (float)(cy - h * 0.5);
    if (!game.options.invertYMouse) dy = -dy;
    Player_turn(&game.world.player, dx, dy);
    // Without this the same offset would turn the player again next frame.
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}
