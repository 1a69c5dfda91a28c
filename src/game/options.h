// The user's settings and the ten named key bindings.
#pragma once
#include <cstdint>

struct KeyBinding {
    const char* name;
    int32_t key;  // GLFW key code, -1 for none
};

enum { OPTIONS_KEY_COUNT = 10 };

enum KeyBindingIndex {
    KEY_FORWARD = 0,
    KEY_LEFT,
    KEY_BACK,
    KEY_RIGHT,
    KEY_JUMP,
    KEY_BUILD,
    KEY_CHAT,
    KEY_TOGGLE_FOG,
    KEY_SAVE_LOCATION,
    KEY_LOAD_LOCATION,
};

struct Options {
    uint8_t music;
    uint8_t sound;
    uint8_t invertYMouse;
    uint8_t showFrameRate;
    int32_t viewDistance;  // 0 FAR, 1 NORMAL, 2 SHORT, 3 TINY
    uint8_t bobView;
    uint8_t anaglyph3d;
    uint8_t limitFramerate;
    KeyBinding keyBindings[OPTIONS_KEY_COUNT];
    char path[256];
};

void Options_setDefaults(Options* o);
