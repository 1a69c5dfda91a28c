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

struct Screen {
    int32_t width;   // GUI width when the screen was built
    int32_t height;  // 240
    Font* font;
    uint8_t passInput;  // the game keeps receiving key and mouse input while open
    uint8_t keyRepeats;  // held keys repeat into keyPressed (the chat line)
    ScreenRenderFn render;
    ScreenTickFn tick;           // may be null
    ScreenKeyFn keyPressed;      // may be null
    ScreenClickFn mouseClicked;  // may be null
};
