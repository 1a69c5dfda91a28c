// The menu screens: the game menu, the new-level screen, options and
// controls, the error screen and the game-over screen. Each is one static
// record rebuilt in place when it is built; the build returns it to be opened.
#pragma once
#include <cstdint>

#include "ui/button.h"
#include "ui/screen.h"

struct GameMenuScreen {
    Screen screen;
    Button buttons[5];
};

struct NewLevelScreen {
    Screen screen;
    Button buttons[4];
    Screen* parent;  // reopened by "Cancel"
};

enum { OPTIONS_ROWS = 8, CONTROLS_ROWS = 10 };

struct OptionsScreen {
    Screen screen;
    Button buttons[OPTIONS_ROWS + 2];
    Screen* parent;
};

struct ControlsScreen {
    Screen screen;
    Button buttons[CONTROLS_ROWS + 1];
    Screen* parent;
    int32_t changing;  // the binding waiting for a key, -1 none
};

struct ErrorScreen {
    Screen screen;
    char title[80];
    char text[80];
};

struct GameOverScreen {
    Screen screen;
    Button buttons[2];
    const int32_t* score;
};

// Button ids.
enum {
    GAME_MENU_OPTIONS = 0,
    GAME_MENU_NEW_LEVEL = 1,
    GAME_MENU_SAVE = 2,
    GAME_MENU_LOAD = 3,
    GAME_MENU_BACK = 4,
    NEW_LEVEL_CANCEL = 3,
    OPTIONS_CONTROLS = 10,
    OPTIONS_DONE = 20,
    CONTROLS_DONE = 200,
    GAME_OVER_NEW_LEVEL = 1,
    GAME_OVER_LOAD = 2,
    GAME_OVER_RESPAWN = 3,
};

// In multiplayer "Generate new level..." is disabled: a local level would
// replace the server's.
Screen* GameMenu_build(int width, Font* font, bool multiplayer);
Screen* NewLevelScreen_build(int width, Font* font, Screen* parent);
Screen* OptionsScreen_build(int width, Font* font, Screen* parent);
Screen* ControlsScreen_build(int width, Font* font, Screen* parent);
// Title and text are cut to 79 characters. The screen cannot be left.
Screen* ErrorScreen_build(int width, Font* font, const char* title, const char* text);
// In multiplayer the game-over screen offers "Respawn" in place of a new level:
// the server's level goes on.
Screen* GameOver_build(int width, Font* font, const int32_t* score, bool multiplayer);

// The records themselves (tests look inside).
GameMenuScreen* GameMenu_get();
NewLevelScreen* NewLevelScreen_get();
OptionsScreen* OptionsScreen_get();
ControlsScreen* ControlsScreen_get();
ErrorScreen* ErrorScreen_get();
GameOverScreen* GameOver_get();
