// The HUD: what the player carries, how they are, and what was said.
#include "ui/hud.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/random.h"
#include "entity/player.h"
#include "mesh/block_shapes.h"
#include "render/font.h"
#include "render/gui_draw.h"
#include "render/tessellator_gl.h"
#include "ui/chat.h"
#include "ui/gui.h"
#include "ui/ui_hooks.h"
#include "world/block.h"

// Draws the player's state over the world from a HudView that the caller fills for each frame.
// Hud_render sets up the projection, draws the icons with blending on, then the hotbar blocks with
// it off, and the texts last. The layout rules for hearts, bubbles and list cells are separate
// functions that draw nothing and only compute values. The one result handed back is the name
// under the mouse, written to the caller's buffer.
void Hud_hearts(int health, int lastHealth, int invulnerableTime, int hudTick, int cx, HudHeart out[10])
{
    // Flashing changes every three ticks and stops at 9: values 15 to 17 and 10 to 11 flash, 12 to
    // 14 do not.
    bool flashing = (invulnerableTime / 3) % 2 == 1 && invulnerableTime > 9;
    // The shake repeats for every frame of one tick: the seed is the tick's.
    Random random;
    // The tick is widened before the multiplication, which would pass the 32-bit range from tick
    // 6864 on.
    Random_setSeed(&random, (int64_t)hudTick * 312871);
    for (int k = 0; k < 10; k++) {
        // Heart k covers half hearts i and i + 1. Health 5 makes hearts 0 and 1 whole (5 > 1, 5 >
        // 3), heart 2 half (5 == 5) and the rest empty.
        int i = 2 * k + 1;
        HudHeart& h = out[k];
        h.x = cx - 91 + 8 * k;
        h.y = 208;
        // Each heart draws its own number, so the hearts move by 0 or 1 independently of each
        // other.
        if (health <= 4) h.y += Random_nextInt(&random, 2);
        h.backgroundU = 16 + 9 * (flashing ? 1 : 0);
        h.flashU = 0;
        if (flashing) {
            if (lastHealth > i) h.flashU = 70;
            else if (lastHealth == i) h.flashU = 79;
        }
        h.u = 0;
        if (health > i) h.u = 52;
        else if (health == i) h.u = 61;
    }
}

void Hud_bubbles(int airSupply, int* count, int* whole)
{
    // The whole count runs two units of air ahead, so the last bubble shows its other icon just
    // before it goes: air 151 gives 6 bubbles of which 5 are whole, while 153 gives 6 whole. The
    // limits below cover air under 0 or above 300.
    int n = (int)std::ceil((double)airSupply * 10.0 / 300.0);
    int full = (int)std::ceil((double)(airSupply - 2) * 10.0 / 300.0);
    *count = n < 0 ? 0 : (n > 10 ? 10 : n);
    *whole = full < 0 ? 0 : (full > 10 ? 10 : full);
}

bool Hud_slotShown(int id)
{
    // The range is checked first, so Block_type is not asked about an id outside 1 to 255.
    return id >= 1 && id <= 255 && Block_type(id) != nullptr;
}

// Even names go in the left column and odd ones in the right: name 3 has its left at cx, its edge
// at cx + 120 and y 64.
void Hud_playerListCell(int j, int cx, int* left, int* edge, int* y)
{
    *edge = (j % 2 == 1) ? cx + 120 : cx;
    *left = *edge - 120;
    *y = 56 + (j / 2) * 8;
}

static void drawHotbarFrame(const HudView* v, int cx)
{
    int selected = v->player->inventory.selected;
    // A selection out of range is clamped for drawing only, so the marker stays on one of the nine
    // slots; the inventory is not changed.
    if (selected < 0) selected = 0;
    if (selected > 8) selected = 8;
    Gui_blitTexture(uiTextures.gui, cx - 91, 218, 0, 0, 182, 22);
    Gui_blitTexture(uiTextures.gui, cx - 92 + selected * 20, 217, 0, 22, 24, 22);
}

static void drawStatus(const HudView* v, int cx)
{
    const Entity& e = v->player->e;
    const uint32_t icons = uiTextures.icons;
    Gui_blitTexture(icons, cx - 7, 113, 0, 0, 16, 16);
    HudHeart hearts[10];
    Hud_hearts(e.health, e.lastHealth, e.invulnerableTime, v->hudTick, cx, hearts);
    for (const HudHeart& h : hearts) {
        Gui_blitTexture(icons, h.x, h.y, h.backgroundU, 0, 9, 9);
        // The order matters: the flash icon goes over the background and the current health over
        // both, so what remains visible of the flash is the health just lost.
        if (h.flashU) Gui_blitTexture(icons, h.x, h.y, h.flashU, 0, 9, 9);
        if (h.u) Gui_blitTexture(icons, h.x, h.y, h.u, 0, 9, 9);
    }
    // The level is checked first, so an entity without one is never tested for water and shows no
    // bubbles.
    if (e.level && Entity_isUnderWater(&e)) {
        int n, whole;
        Hud_bubbles(e.airSupply, &n, &whole);
        for (int k = 0; k < n; k++) Gui_blitTexture(icons, cx - 91 + 8 * k, 199, k < whole ? 16 : 25, 18, 9, 9);
    }
}

static void drawSlot(const HudView* v, int k, int id, int count, int popTime)
{
    int x = v->width / 2 - 71 + 20 * k;
    Tessellator* t = Tessellator_shared();
    // The pop-up after a pick-up runs over five ticks.
    float pop = popTime > 0 ? ((float)popTime - v->partialTick) / 5.0f : -1.0f;
    // A negative pop means no animation. With popTime 5 and partialTick 0.5 it is 0.9, and it
    // shrinks as the ticks run down.
    Gui_hotbarBlock(uiTextures.terrain, id, x, pop);
    if (count > 1 && v->font) {
        char text[12];
        // Twelve bytes hold any 32-bit number with its sign and terminator.
        snprintf(text, sizeof text, "%d", count);
        text[7] = 0;  // at most seven characters
        Font_drawShadow(v->font, t, text, x - Font_width(v->font, text), 230, 0xFFFFFF);
    }
}

static void drawTexts(const HudView* v, int cx)
{
    Tessellator* t = Tessellator_shared();
    Font_drawShadow(v->font, t, "0.30", 2, 2, 0xFFFFFF);
    if (v->showFrameRate && v->fpsText) Font_drawShadow(v->font, t, v->fpsText, 2, 12, 0xFFFFFF);
    char score[48];
    snprintf(score, sizeof score, "Score: &e%d", (int)v->player->score);
    Font_drawShadow(v->font, t, score, v->width - 2 - Font_width(v->font, score), 2, 0xFFFFFF);
    char arrows[32];
    snprintf(arrows, sizeof arrows, "Arrows: %d", (int)v->player->arrows);
    Font_drawShadow(v->font, t, arrows, cx + 8, 207, 0xFFFFFF);
    if (v->chat) {
        int n = Chat_visibleLines(v->chat, v->chatOpen);
        // The newest line is at y 212 and older ones go up by 9 each, so the tenth is at 131.
        for (int j = 0; j < n; j++) Font_drawShadow(v->font, t, v->chat->lines[j].text, 2, 212 - 9 * j, 0xFFFFFF);
    }
}

static void drawPlayerList(const HudView* v, int cx)
{
    const float top[4] = {0.0f, 0.0f, 0.0f, 0.7f}, bottom[4] = {0.2f, 0.2f, 0.2f, 0.8f};
    Gui_panel(cx - 128, 40, cx + 128, 188, top, bottom);
    Tessellator* t = Tessellator_shared();
    const char* title = "Connected players:";
    Font_drawShadow(v->font, t, title, cx - Font_width(v->font, title) / 2, 44, 0xFFFFFF);
    for (int j = 0; j < v->playerNameCount; j++) {
        const char* name = v->playerNames[j] ? v->playerNames[j] : "";
        int left, edge, y;
        Hud_playerListCell(j, cx, &left, &edge, &y);
        // The right and bottom edges are outside the cell, so at most one name is hovered at a
        // time.
        if (v->screenOpen && v->mouseX >= left && v->mouseX < edge && v->mouseY >= y && v->mouseY < y + 8) {
            // The name is copied and cut to 64 characters, so the result does not depend on the
            // list's strings staying alive.
            if (v->hoveredPlayerName) snprintf(v->hoveredPlayerName, HUD_NAME_BYTES, "%s", name);
            Font_draw(v->font, t, name, left + 2, y, 0xFFFFFF);
        } else {
            Font_draw(v->font, t, name, left, y, 0xEEEEEE);
        }
    }
}

void Hud_render(const HudView* v)
{
    // Cleared before the early return, so a name from an earlier frame does not linger when
    // nothing is drawn.
    if (v->hoveredPlayerName) v->hoveredPlayerName[0] = 0;
    if (v->width <= 0 || !v->player) return;
    int cx = v->width / 2;
    Gui_setupProjection(v->width);
    Gui_setBlend(true);
    Gui_setColour(1.0f, 1.0f, 1.0f, 1.0f);
    drawHotbarFrame(v, cx);
    drawStatus(v, cx);
    Gui_setBlend(false);
    const Inventory& inv = v->player->inventory;
    for (int k = 0; k < INVENTORY_SLOTS; k++) {
        if (Hud_slotShown(inv.slots[k])) drawSlot(v, k, inv.slots[k], inv.count[k], inv.popTime[k]);
    }
    // The functions called here use the font without testing it, so they must stay behind this
    // check.
    if (v->font) {
        drawTexts(v, cx);
        if (v->playerListShown) drawPlayerList(v, cx);
    }
}
