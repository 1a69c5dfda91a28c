// The block-selection grid: the 42 selectable blocks, 9 per row; a click puts
// the block under the mouse into the hotbar. It passes input, so the player
// keeps walking while it is open.
#pragma once

#include "ui/screen.h"

struct Inventory;

struct BlockSelectScreen {
    Screen screen;
    Inventory* inventory;
};

Screen* BlockSelect_build(int width, Font* font, Inventory* inventory);
BlockSelectScreen* BlockSelect_get();
bool BlockSelect_isOpen(const Screen* screen);

// Centre of cell i for GUI width w.
void BlockSelect_cellCentre(int width, int i, int* cx, int* cy);
// The cell under the mouse, -1 if none (bounds inclusive).
int BlockSelect_cellAt(int width, int mouseX, int mouseY);
// Puts entry i of the selectable list into the hotbar: a slot already holding
// it swaps with the selected slot, otherwise the selected slot takes it.
void BlockSelect_choose(Inventory* inventory, int i);
