// Input (input.cpp): the window's callbacks queue events for the next tick;
// held buttons and shift are polled once per tick; mouse look each frame.
// The input record is input.cpp's own: the rest of the shell reads it through
// Input_state and changes it only through the calls below.
#pragma once
#include <cstdint>

struct GLFWwindow;

// Events one tick takes; past that presses and scrolls are dropped, while a
// release still finds room in the reserve (at most one per key or button), so
// nothing is ever held forever.
enum { INPUT_QUEUE_CAPACITY = 256, INPUT_RELEASE_RESERVE = 128 };

enum InputKind { INPUT_KEY = 0, INPUT_MOUSE = 1, INPUT_SCROLL = 2 };

struct InputEvent {
    int32_t kind;     // InputKind
    int32_t code;     // GLFW key, mouse button 0/1/2, or scroll +1/-1
    uint8_t pressed;  // 1 press, 0 release; always 1 for scroll
};

struct InputState {
    // Events for the next tick, in the order they came.
    InputEvent queue[INPUT_QUEUE_CAPACITY + INPUT_RELEASE_RESERVE];
    int32_t count;
    // Polled once per tick from the window.
    uint8_t buttonHeld[2];  // left, right mouse button down
    // The button went down while a screen was open (the click that closed a
    // menu, say): until it is let go it neither digs nor repeats its click.
    uint8_t buttonFromScreen[2];
    uint8_t shiftHeld;
    uint8_t mouseGrabbed;    // the cursor is captured for mouse look
    bool leftButtonWasDown;  // the last poll of the left button for screen clicks
    // A key a screen consumed when it closed itself, in this tick: it goes no further.
    int32_t consumedKey;
    int32_t consumedKeyTick;
};

const InputState* Input_state();
// Nothing queued, held, grabbed or consumed, as at process start.
void Input_reset();

// Input callbacks (input.cpp) queue events for the next tick.
void Input_install(GLFWwindow* window);
void Input_queue(int32_t kind, int32_t code, bool pressed);
// Hands the tick every queued event and empties the queue (the events stay
// readable through the pointer until something is queued again).
const InputEvent* Input_takeQueue(int32_t* count);
// Drops what is queued (a screen took the input, a new level was made meanwhile).
void Input_dropQueue();
// Held buttons and shift from the window, when there is one.
void Input_poll();
// What Input_poll reads from the window, for a game without one (tests, benchmarks).
void Input_setButtonHeld(int button, bool held);
void Input_setShiftHeld(bool held);
// Captures the cursor for mouse look at the window centre, or frees it.
// Without a window only the record changes.
void Input_grabMouse();
void Input_freeMouse();
// Once per frame with a screen open: true when the left button went down
// since the last poll; that press then never reaches the world.
bool Input_pollScreenClick();
// A key a screen consumed as it closed itself on this tick, and the check
// that takes it: true once, for that key on that tick.
void Input_consumeKey(int key, int32_t tick);
bool Input_takeConsumedKey(int key, int32_t tick);
// Marks a held button pressed over a screen, and forgets the mark once it is up.
void Input_noteHeldButtons();
// The window callbacks' routing, callable without a window.
void Input_onKey(int key, int action);
void Input_onMouseButton(int button, int action);
void Input_onScroll(double dy);
void Input_onChar(unsigned int codepoint);
// Mouse look: while the pointer is grabbed, its offset from the window centre
// turns the player, and the pointer goes back to the centre.
void Input_mouseLook();
