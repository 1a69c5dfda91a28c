// What the screens ask of the game: opening and closing screens, a new level,
// options and key bindings, sending chat. The game fills the record at start-up;
// an unset hook does nothing, so screens can be driven without a game (tests).
#pragma once
#include <cstdint>

struct Screen;

// Indices of the key bindings screens ask about (the options' binding order).
enum { KEY_BINDING_BUILD = 5, KEY_BINDING_CHAT = 6 };

struct UiHooks {
    // Opens a screen; null goes back to the game (the game-over screen while the player is dead).
    void (*openScreen)(Screen* screen);
    void (*closeScreen)();
    void (*newLevel)(int sizeIndex);  // 128 << sizeIndex blocks square
    // Multiplayer's way back from death: alive at the spawn, back in the game.
    void (*respawn)();
    // "Save level..": saves now; null where levels are not saved (multiplayer).
    void (*saveLevel)();
    // The options screen's rows 0..7 and the ten key bindings.
    void (*optionLabel)(int index, char* out, int size);
    void (*changeOption)(int index);
    void (*keyLabel)(int index, char* out, int size);
    void (*setKey)(int index, int key);
    int (*boundKey)(int index);  // GLFW code, -1 none
    void (*sendChat)(const char* text);
    // The player-list name under the mouse, or null.
    const char* (*hoveredPlayerName)();
    // A screen that closed itself on this key press: the key goes no further.
    void (*consumeKey)(int key);
    // Lines the menus show while the last save failed, or null: the level's
    // ("Level not saved: <reason>") and the options'.
    const char* (*levelSaveProblem)();
    const char* (*optionsSaveProblem)();
};
extern UiHooks uiHooks;

// The atlases screens draw from, set by the game once they are loaded.
struct UiTextures {
    uint32_t gui;      // "resources/gui.png": hotbar, selection frame, buttons
    uint32_t icons;    // "resources/icons.png": crosshair, hearts, bubbles
    uint32_t terrain;  // block previews
};
extern UiTextures uiTextures;

// Null-safe calls.
void UiHooks_openScreen(Screen* screen);
void UiHooks_closeScreen();
int UiHooks_boundKey(int index);
