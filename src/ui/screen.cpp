// The pieces every screen shares: its head, the default key and relayout.
#include "ui/screen.h"

#include "ui/ui_hooks.h"

// Gives a screen record its starting state, with Escape closing it and the other handler slots
// empty. A builder must hang its own handlers after this call, which would otherwise wipe them.
void Screen_init(Screen* screen, int width, Font* font)
{
    screen->width = width;
    screen->height = GUI_HEIGHT;
    screen->font = font;
    screen->passInput = 0;
    screen->keyRepeats = 0;
    screen->render = nullptr;
    screen->tick = nullptr;
    screen->keyPressed = Screen_defaultKey;
    screen->mouseClicked = nullptr;
    screen->layout = nullptr;
}

void Screen_defaultKey(Screen*, int, int key)
{
    if (key == KEY_ESCAPE) UiHooks_closeScreen();
}

void Screen_relayout(Screen* screen, int width)
{
    // A null screen, a non-positive width or an unchanged width does nothing.
    if (!screen || width <= 0 || width == screen->width) return;
    if (screen->layout) screen->layout(screen, width);
    screen->width = width;
}
