// Input (input.cpp): the window's callbacks queue events for the next tick;
// held buttons and shift are polled once per tick; mouse look each frame.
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

// Input callbacks (input.cpp) queue events for the next tick.
void Input_install(GLFWwindow* window);
void Input_queue(int32_t kind, int32_t code, bool pressed);
// Held buttons and shift from the window, when there is one.
void Input_poll();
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
