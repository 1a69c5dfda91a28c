// Buttons: setting them up, hit tests and drawing them as two outer ends of
// the 200-unit button image.
#include "ui/button.h"

#include <cstdio>

#include "render/font.h"
#include "render/gui_draw.h"
#include "render/tessellator_gl.h"
#include "ui/gui.h"
#include "ui/screen.h"
#include "ui/ui_hooks.h"

// Sets up labelled boxes, finds the one under the mouse and draws them with a colour and image row
// for their state. The click test and the hover look both rely on Button_contains, so they agree
// on a button's bounds. Drawing reads the button's current fields, so a button may be moved or
// relabelled between frames.
void Button_set(Button* button, int id, int x, int y, int width, int height, const char* text)
{
    button->id = id;
    button->x = x;
    button->y = y;
    button->width = width;
    button->height = height;
    Button_setText(button, text);
    button->enabled = 1;
    button->visible = 1;
}

// A null text gives an empty label. The text must not point into the button's own buffer, as
// snprintf does not allow its source and target to overlap.
void Button_setText(Button* button, const char* text)
{
    snprintf(button->text, sizeof button->text, "%s", text ? text : "");
}

bool Button_contains(const Button* b, int mouseX, int mouseY)
{
    // The right and bottom edges are outside: x 10 with width 200 takes 10 to 209, so adjoining
    // buttons never both match.
    return mouseX >= b->x && mouseX < b->x + b->width && mouseY >= b->y && mouseY < b->y + b->height;
}

int Gui_buttonAt(const Button* buttons, int count, int mouseX, int mouseY)
{
    for (int i = 0; i < count; i++) {
        if (buttons[i].enabled && Button_contains(&buttons[i], mouseX, mouseY)) return buttons[i].id;
    }
    return -1;
}

int Button_textureRow(const Button* button, bool hovered)
{
    // Disabled is tested first, so hovering does not change the look of such a button.
    if (!button->enabled) return 46;
    return hovered ? 86 : 66;
}

uint32_t Button_textColour(const Button* button, bool hovered)
{
    if (!button->enabled) return 0xA0A0A0;
    return hovered ? 0xFFFFA0 : 0xE0E0E0;
}

void Gui_drawButtons(const Screen* screen, const Button* buttons, int count, int mouseX, int mouseY)
{
    for (int i = 0; i < count; i++) {
        const Button* b = &buttons[i];
        if (!b->visible) continue;
        bool hovered = Button_contains(b, mouseX, mouseY);
        int v = Button_textureRow(b, hovered);
        Gui_setColour(1.0f, 1.0f, 1.0f, 1.0f);
        int half = b->width / 2;
        Gui_blitTexture(uiTextures.gui, b->x, b->y, 0, v, half, b->height);
        // The right half ends at the image's right edge, which keeps both borders at smaller
        // widths: a width of 150 draws image columns 0 to 74, then 125 to 199.
        Gui_blitTexture(uiTextures.gui, b->x + half, b->y, 200 - half, v, half, b->height);
        if (screen->font) {
            int tx = b->x + b->width / 2 - Font_width(screen->font, b->text) / 2;
            Font_drawShadow(screen->font, Tessellator_shared(), b->text, tx, b->y + (b->height - 8) / 2,
                            Button_textColour(b, hovered));
        }
    }
}
