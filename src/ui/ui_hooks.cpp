// The hooks record the game fills, and its null-safe calls.
#include "ui/ui_hooks.h"

UiHooks uiHooks;
UiTextures uiTextures;

void UiHooks_openScreen(Screen* screen)
{
    if (uiHooks.openScreen) uiHooks.openScreen(screen);
}

void UiHooks_closeScreen()
{
    if (uiHooks.closeScreen) uiHooks.closeScreen();
}

int UiHooks_boundKey(int index)
{
    return uiHooks.boundKey ? uiHooks.boundKey(index) : -1;
}
