// The user's settings and the ten named key bindings, read from
// "options.txt" at start-up and written again on every change.
#pragma once
#include <cstdint>

struct KeyBinding {
    const char* name;
    int32_t key;  // GLFW key code, -1 for none
};

enum { OPTIONS_KEY_COUNT = 10, OPTIONS_ROW_COUNT = 8, KEY_TABLE_ROWS = 108 };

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

enum OptionRow {
    OPTION_MUSIC = 0,
    OPTION_SOUND,
    OPTION_INVERT_MOUSE,
    OPTION_SHOW_FPS,
    OPTION_RENDER_DISTANCE,
    OPTION_VIEW_BOBBING,
    OPTION_ANAGLYPH,
    OPTION_LIMIT_FRAMERATE,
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
    // Ours: F11 fullscreen, kept as a "fullscreen:true" line after the others
    // (written only when on; readers that do not know the line skip it).
    uint8_t fullscreen;
    char path[256];
};

// One row of the key table: GLFW code, the code stored in the file, the name shown.
struct KeyName {
    int32_t glfw;
    int32_t stored;
    const char* name;
};
extern const KeyName keyTable[KEY_TABLE_ROWS];

void Options_setDefaults(Options* o);
// The defaults, then whatever "options.txt" (o->path after the defaults) holds.
// A missing, unreadable or odd file leaves the defaults.
void Options_load(Options* o);
// Like Options_load, from path.
void Options_loadFrom(Options* o, const char* path);
// Writes every setting through a temporary file renamed over the old one;
// false (and the old file kept) when any write fails.
bool Options_save(const Options* o);
// "Music: ON" .. "Limit framerate: OFF" for rows 0..7; empty for any other.
void Options_getLabel(const Options* o, int index, char* out, int size);
// Toggles a row, or steps the render distance, then saves. Returns whether the save worked.
bool Options_change(Options* o, int index, int step);
// Called with the new value when the anaglyph row changes (the textures follow it).
extern void (*Options_anaglyphChanged)(bool on);
// The key's display name, "NONE" when it is not in the table.
const char* KeyBinding_keyName(int key);
// "Forward: W".
void Options_getKeyLabel(const Options* o, int index, char* out, int size);
// Binds a key (any GLFW code), then saves. Returns whether the save worked.
bool Options_setKey(Options* o, int index, int key);
