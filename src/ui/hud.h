// The HUD drawn over the world each frame: hotbar with block previews,
// crosshair, hearts, air bubbles, texts, chat lines and the player list.
#pragma once
#include <cstdint>

struct ChatHistory;
struct Font;
struct Player;

enum { HUD_NAME_BYTES = 65, HUD_MAX_LISTED = 257 };

// Everything one HUD draw shows.
struct HudView {
    int32_t width;  // GUI width
    float partialTick;
    const Player* player;
    int32_t hudTick;
    Font* font;
    bool showFrameRate;
    const char* fpsText;
    const ChatHistory* chat;
    bool chatOpen;
    // The player list: shown while Tab is held in multiplayer, the local name first.
    bool playerListShown;
    const char* const* playerNames;
    int32_t playerNameCount;
    bool screenOpen;
    int32_t mouseX, mouseY;   // GUI mouse while a screen is open
    char* hoveredPlayerName;  // out: HUD_NAME_BYTES, empty when none
};

void Hud_render(const HudView* view);

// One heart of the row: its y, the background u, and up to two icons on it (u, 0 none).
struct HudHeart {
    int32_t x, y;
    int32_t backgroundU;
    int32_t flashU;  // the lastHealth heart while flashing, 0 none
    int32_t u;       // the health heart, 0 none
};
// The ten hearts for health and lastHealth (half hearts), shaking at health 4
// or less with the pattern of hudTick, flashing while invulnerable.
void Hud_hearts(int health, int lastHealth, int invulnerableTime, int hudTick, int centreX, HudHeart out[10]);
// Air bubbles under water: how many, and how many of them are whole (0..10 each).
void Hud_bubbles(int airSupply, int* count, int* whole);
// A hotbar slot draws its block only for ids 1..255 that have a block type.
bool Hud_slotShown(int id);
// Column and row of name j in the player list around centre cx.
void Hud_playerListCell(int j, int cx, int* left, int* edge, int* y);
