// The button widget: a labelled box with an id, drawn from the GUI atlas, and
// the hit test that picks the first enabled button under the mouse.
#pragma once
#include <cstdint>

struct Screen;

struct Button {
    int32_t id;
    int32_t x, y;
    int32_t width, height;
    char text[64];
    uint8_t enabled;
    uint8_t visible;
};

// An enabled, visible button; the text is cut to 63 characters.
void Button_set(Button* button, int id, int x, int y, int width, int height, const char* text);
void Button_setText(Button* button, const char* text);
bool Button_contains(const Button* button, int mouseX, int mouseY);
// The id of the first enabled button containing the point, -1 if none.
int Gui_buttonAt(const Button* buttons, int count, int mouseX, int mouseY);
// Atlas row of a button: 86 hovered, 66 normal, 46 disabled.
int Button_textureRow(const Button* button, bool hovered);
// Label colour: 0xFFFFA0 hovered, 0xE0E0E0 normal, 0xA0A0A0 disabled.
uint32_t Button_textColour(const Button* button, bool hovered);
void Gui_drawButtons(const Screen* screen, const Button* buttons, int count, int mouseX, int mouseY);
