// Screens: the modal 2D pages drawn over the game (menus, the chat line, error
// messages). Each screen is a record that starts with these members and hangs
// its behaviour off the handler slots; the screen's own data follow.
#pragma once
#include <cstdint>

struct Font;
struct Screen;

typedef void (*ScreenRenderFn)(Screen* screen, int mouseX, int mouseY);
typedef void (*ScreenTickFn)(Screen* screen);
// A key press (character 0, GLFW key code) or a typed character (key 0).
typedef void (*ScreenKeyFn)(Screen* screen, int character, int key);
// A mouse press in GUI coordinates, button 0 the left.
typedef void (*ScreenClickFn)(Screen* screen, int mouseX, int mouseY, int button);
// Places the widgets again for a new GUI width, keeping the screen's state.
typedef void (*ScreenLayoutFn)(Screen* screen, int width);

struct Screen {
    int32_t width;   // GUI width when the screen was built or last laid out
    int32_t height;  // 240
    Font* font;
    uint8_t passInput;  // the game keeps receiving key and mouse input while open
    uint8_t keyRepeats;  // held keys repeat into keyPressed (the chat line)
    ScreenRenderFn render;
    ScreenTickFn tick;           // may be null
    ScreenKeyFn keyPressed;      // may be null
    ScreenClickFn mouseClicked;  // may be null
    ScreenLayoutFn layout;       // may be null: nothing depends on the width
};

enum { GUI_HEIGHT = 240, KEY_ESCAPE = 256, KEY_ENTER = 257, KEY_TAB = 258, KEY_BACKSPACE = 259, KEY_F2 = 291 };

// The common head of a screen built for GUI width w.
void Screen_init(Screen* screen, int width, Font* font);
// Escape closes the screen; other keys do nothing. The key handler of most menus.
void Screen_defaultKey(Screen* screen, int character, int key);
// Lays the screen out for width when it was built for another one (and width
// is a real width: a minimised window has none).
void Screen_relayout(Screen* screen, int width);
