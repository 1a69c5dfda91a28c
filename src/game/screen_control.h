// Opening and closing screens, the HUD and overlay, and the error screen
// (screen_control.cpp).
#pragma once

struct Screen;

// Opening and closing screens (screen_control.cpp). Opening releases the
// player's movement keys and frees the cursor; closing captures it again at
// the window centre. Opening none, or closing, while the player is dead shows
// the game-over screen instead: a dead player always has a screen.
void Game_openScreen(Screen* screen);
void Game_closeScreen();
// The game menu (Escape, and the window losing focus).
void Game_openGameMenu();
// Fills the hooks the screens call and the atlases they draw from.
void Game_installUiHooks();
// GUI width of the current framebuffer (0 while minimised), and the mouse in GUI units.
int Game_guiWidth();
void Game_guiMousePos(int* x, int* y);
// A key press the screens may take: the tick's key pass asks first for every
// press (before an open screen's handler, and with no screen before the game's
// own keys), the key callback for screens that take input themselves.
// Returns true when the key was used and must go no further: F2 saves a
// screenshot; "Build" opens the block grid and, while it is open, "Build" or
// Escape closes it; "Chat" opens the chat line in multiplayer; a key a screen
// consumed as it closed itself in this tick; any key while a new level is made.
bool Game_screenKey(int key);
// Once per frame before the world: clicks on the open screen (polled) and the
// game menu when the window loses focus.
void Game_screenPreamble();
// The HUD and then the open screen, over the drawn world.
void Game_drawOverlay(float pt);
// Per tick: the hearts' shake counter and the chat lines' ages.
void Game_hudTick();
// The error screen, which cannot be left; it ends network play.
void Game_showError(const char* title, const char* text);
void Game_showClientError();
void Game_enableLevelTicks();
// The player-list name under the mouse, or null.
const char* Game_hoveredPlayerName();
