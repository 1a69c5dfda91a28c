// The block-selection grid and its previews.
#include "ui/block_select.h"

#include "entity/player.h"
#include "render/gui_draw.h"
#include "ui/gui.h"
#include "ui/ui_hooks.h"
#include "world/block.h"

// Shows the selectable blocks as a grid of nine columns and puts the clicked one into the given
// inventory. A single static record serves as the screen, and BlockSelect_build fills it in again
// each time it is called. Drawing and clicking both find the cell through BlockSelect_cellAt, so
// the highlighted block is the one a click takes.
static BlockSelectScreen blockSelect;

BlockSelectScreen* BlockSelect_get()
{
    return &blockSelect;
}

bool BlockSelect_isOpen(const Screen* screen)
{
    // Comparing addresses is enough, because there is one grid record and its embedded screen
    // never moves.
    return screen == &blockSelect.screen;
}

// Columns and rows are 24 units apart: for width 320, cell 10 is column 1 of row 1, at (184, 144).
void BlockSelect_cellCentre(int width, int i, int* cx, int* cy)
{
    *cx = width / 2 + (i % 9) * 24;
    *cy = 120 + (i / 9) * 24;
}

int BlockSelect_cellAt(int width, int mx, int my)
{
    for (int i = 0; i < SELECTABLE_BLOCK_COUNT; i++) {
        int cx, cy;
        BlockSelect_cellCentre(width, i, &cx, &cy);
        // The hit box lies up and to the left of the cell's point: for width 320, cell 0 has its
        // point at (160, 120) and covers x 49 to 73 and y 51 to 75. Neighbours share an edge, so x
        // = 73 fits cells 0 and 1, and the lower index wins.
        if (mx >= cx - 111 && mx <= cx - 87 && my >= cy - 69 && my <= cy - 45) return i;
    }
    return -1;
}

void BlockSelect_choose(Inventory* inv, int i)
{
    if (inv) Inventory_replaceSlot(inv, i);
}

static void blockSelectRender(Screen* s, int mx, int my)
{
    int w = s->width;
    int hovered = BlockSelect_cellAt(w, mx, my);
    Gui_fillGradient(w / 2 - 120, 30, w / 2 + 120, 180, 0x90050500, 0xC0303060);
    if (hovered >= 0) {
        int cx, cy;
        BlockSelect_cellCentre(w, hovered, &cx, &cy);
        Gui_fillGradient(cx - 111, cy - 68, cx - 85, cy - 42, 0x90FFFFFF, 0xC0FFFFFF);
    }
    Gui_drawCentredString(s, "Select block", w / 2, 40, 0xFFFFFF);
    Gui_setColour(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < SELECTABLE_BLOCK_COUNT; i++) {
        int cx, cy;
        BlockSelect_cellCentre(w, i, &cx, &cy);
        Gui_gridBlock(uiTextures.terrain, selectableBlocks[i], cx, cy, i == hovered);
    }
}

static void blockSelectClick(Screen* s, int mx, int my, int button)
{
    if (button != 0) return;
    BlockSelectScreen* b = (BlockSelectScreen*)s;
    int i = BlockSelect_cellAt(s->width, mx, my);
    if (i < 0) return;
    BlockSelect_choose(b->inventory, i);
    UiHooks_openScreen(nullptr);
}

// The key that closes the grid (its own binding or Escape) goes no further:
// it must not open the game menu or the grid again.
static void blockSelectKey(Screen*, int, int key)
{
    if (key <= 0) return;
    if (key != KEY_ESCAPE && key != UiHooks_boundKey(KEY_BINDING_BUILD)) return;
    // The key is consumed before the screen closes, so it is already spent when the game takes
    // input again.
    if (uiHooks.consumeKey) uiHooks.consumeKey(key);
    UiHooks_closeScreen();
}

Screen* BlockSelect_build(int width, Font* font, Inventory* inventory)
{
    BlockSelectScreen* b = &blockSelect;
    Screen_init(&b->screen, width, font);
    b->screen.passInput = 1;
    b->screen.render = blockSelectRender;
    b->screen.keyPressed = blockSelectKey;
    b->screen.mouseClicked = blockSelectClick;
    b->inventory = inventory;
    return &b->screen;
}
