// Opening and closing the one screen the game shows over the world, with the
// cursor grab that goes with it; the keys and clicks screens take, the hooks
// the screens call back through, and the HUD and screen drawn over the world.
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/input.h"
#include "game/level_saving.h"
#include "game/net_play.h"
#include "game/screen_control.h"
#include "game/screenshot.h"
#include "render/gui_draw.h"
#include "render/textures.h"
#include "ui/block_select.h"
#include "ui/chat_screen.h"
#include "ui/gui.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"

// Moves input between the world and the one screen held in game.currentScreen. Opening a screen
// releases the player's keys and frees the mouse, closing it grabs the mouse again, and the
// player's health can turn either request into the game over screen. Screens act on the game
// through the uiHooks table, which Game_installUiHooks fills and which therefore has to be filled
// before a screen uses it. Layout, mouse mapping and drawing all share the width computed here,
// which is 0 while there is no window.
int Game_guiWidth()
{
    if (!game.window) return 0;
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(game.window, &fbw, &fbh);
    return Gui_width(fbw, fbh);
}

void Game_guiMousePos(int* x, int* y)
{
    *x = 0;
    *y = 0;
    // Both outputs are already zero, so without a window the caller reads 0, 0.
    if (!game.window) return;
    double cx = 0, cy = 0;
    int ww = 0, wh = 0;
    glfwGetCursorPos(game.window, &cx, &cy);
    glfwGetWindowSize(game.window, &ww, &wh);
    // GLFW reports the cursor in window coordinates, which can differ from framebuffer pixels on
    // high-density displays, so the window size goes along with the framebuffer-based GUI width.
    Gui_mapMouse(cx, cy, ww, wh, Game_guiWidth(), x, y);
}

void Game_openScreen(Screen* screen)
{
    // Null asks for a return to the world, which only a living player gets. Health 1 goes on to
    // Game_closeScreen, while health 0 builds the game over screen. Game_closeScreen tests the
    // reverse, so with whole-number health the two cannot call each other endlessly.
    if (!screen) {
        if (game.world.player.e.health > 0) {
            Game_closeScreen();
            return;
        }
        screen =
            GameOver_build(Game_guiWidth(), &game.font, &game.world.player.score, game.world.rules.levelTicksOnServer);
    }
    // A parent reopened after the window changed size is laid out for the new one.
    Screen_relayout(screen, Game_guiWidth());
    game.currentScreen = screen;
    Player_releaseAllKeys(&game.world.player);
    Input_freeMouse();
}

void Game_closeScreen()
{
    if (game.world.player.e.health < 1) {
        Game_openScreen(nullptr);
        return;
    }
    game.currentScreen = nullptr;
    Input_grabMouse();
}

void Game_openGameMenu()
{
    Game_openScreen(GameMenu_build(Game_guiWidth(), &game.font, game.world.rules.levelTicksOnServer));
}

// Returns whether the key was used up here. The order matters: the progress page swallows
// everything, then a key a screen has already consumed is dropped, and only then are the bindings
// looked at.
bool Game_screenKey(int key)
{
    if (game.progressActive) return true;
    if (Input_takeConsumedKey(key, game.tickCount)) return true;
    if (key == KEY_F2) {
        game.screenshotRequested = true;
        return true;
    }
    int build = game.options.keyBindings[KEY_BUILD].key;
    Screen* open = game.currentScreen;
    if (open) {
        // An unbound action holds -1, and GLFW also reports unknown keys as -1, so without the key
        // > 0 test such a key would match an unbound build key.
        if (BlockSelect_isOpen(open) && key > 0 && (key == build || key == KEY_ESCAPE)) {
            Game_closeScreen();
            return true;
        }
        // Returning here keeps the build and chat keys from replacing a screen that is already
        // open.
        return false;
    }
    if (key > 0 && key == build) {
        Game_openScreen(BlockSelect_build(Game_guiWidth(), &game.font, &game.world.player.inventory));
        return true;
    }
    if (key > 0 && key == game.options.keyBindings[KEY_CHAT].key && NetPlay_connected()) {
        Game_openScreen(ChatScreen_build(Game_guiWidth(), &game.font, game.playerName));
        return true;
    }
    return false;
}

void Game_screenPreamble()
{
    Screen* s = game.currentScreen;
    // A screen that is no longer the one in frameStartScreen gets no click, so a press cannot land
    // on a screen that has just replaced another. The poll comes before the handler test, so the
    // press is taken even when the screen has no mouseClicked.
    if (s && s == game.frameStartScreen && !s->passInput && !game.progressActive) {
        // A press polled here never reaches the world.
        if (Input_pollScreenClick() && s->mouseClicked) {
            int x, y;
            Game_guiMousePos(&x, &y);
            s->mouseClicked(s, x, y, 0);
        }
    }
    bool focused = glfwGetWindowAttrib(game.window, GLFW_FOCUSED) != 0;
    // Only the change from focused to unfocused opens the menu. Storing the state on every call
    // keeps an unfocused window from opening it again each time.
    if (game.windowWasFocused && !focused && !game.currentScreen) Game_openGameMenu();
    game.windowWasFocused = focused;
}

void Game_hudTick()
{
    game.hudTick += 1;
    Chat_tick(&game.chat);
}

void Game_drawOverlay(float pt)
{
    int w = Game_guiWidth();
    // This also covers a missing window, whose width is 0, before glfwGetKey needs one below.
    if (w <= 0) return;
    bool chatOpen = game.currentScreen == &ChatScreen_get()->screen;
    int mx = 0, my = 0;
    if (game.currentScreen) Game_guiMousePos(&mx, &my);
    bool listShown = NetPlay_connected() && glfwGetKey(game.window, GLFW_KEY_TAB) == GLFW_PRESS;
    // The local name first, then the remote players in the table's listing order.
    static const char* names[1 + PLAYER_ID_COUNT];
    int nameCount = 0;
    names[nameCount++] = game.playerName;
    if (listShown) {
        int32_t ids[PLAYER_ID_COUNT];
        const NetworkClient* net = NetPlay_client();
        int n = PlayerTable_list(&net->table, ids, PLAYER_ID_COUNT);
        for (int i = 0; i < n; i++) {
            int slot = PlayerTable_slotOf(&net->table, ids[i]);
            // An id without a valid slot is skipped, so fewer than n remote names may be listed.
            if (slot >= 0 && slot < NET_PLAYER_SLOTS) names[nameCount++] = net->players[slot].displayName;
        }
    }
    HudView hud{};
    hud.width = w;
    hud.partialTick = pt;
    hud.player = &game.world.player;
    hud.hudTick = game.hudTick;
    hud.font = &game.font;
    hud.showFrameRate = game.options.showFrameRate != 0;
    hud.fpsText = game.fpsText;
    hud.chat = &game.chat;
    hud.chatOpen = chatOpen;
    hud.playerListShown = listShown;
    hud.playerNames = names;
    hud.playerNameCount = nameCount;
    hud.screenOpen = game.currentScreen != nullptr;
    hud.mouseX = mx;
    hud.mouseY = my;
    hud.hoveredPlayerName = game.hoveredPlayerName;
    Hud_render(&hud);
    if (game.currentScreen && game.currentScreen->render) {
        // The screen lies over the whole HUD.
        Gui_clearDepth();
        game.currentScreen->render(game.currentScreen, mx, my);
    }
}

void Game_showError(const char* title, const char* text)
{
    // A non-null screen skips the health test in Game_openScreen, so the error shows even for a
    // dead player.
    Game_openScreen(ErrorScreen_build(Game_guiWidth(), &game.font, title, text));
    NetPlay_end();
}

void Game_showClientError()
{
    Game_showError("Client error", "The game broke! [java.lang.NullPointerException]");
    game.world.rules.levelTicksOnServer = 0;
}

void Game_enableLevelTicks()
{
    game.world.rules.levelTicksOnServer = 0;
}

const char* Game_hoveredPlayerName()
{
    return game.hoveredPlayerName[0] ? game.hoveredPlayerName : nullptr;
}

// Hooks the screens call.

// A new level behind the progress screen. The screen that asked is detached
// first, so nothing reaches its handlers while the progress page polls events,
// and what was queued meanwhile is dropped.
static void uiNewLevel(int sizeIndex)
{
    if (sizeIndex < 0 || sizeIndex > 2) return;
    // Cleared directly because Game_closeScreen would grab the mouse or, for a dead player, open
    // the game over screen.
    game.currentScreen = nullptr;
    // While this is set, Game_screenKey swallows every key and Game_screenPreamble polls no
    // clicks.
    game.progressActive = true;
    Game_newLevel(sizeIndex);
    game.progressActive = false;
    Input_dropQueue();
}

static void uiRespawn()
{
    // The respawn has to come first: with health still below 1, Game_closeScreen would bring the
    // game over screen back.
    NetPlay_respawnPlayer();
    Game_closeScreen();
}

static void uiOptionLabel(int index, char* out, int size)
{
    Options_getLabel(&game.options, index, out, size);
}

// The chat line lies under the options screens' buttons, so they say it too
// while the last write failed.
static bool optionsUnsaved;

static void noteSaveFailure(bool saved)
{
    // Each save overwrites the flag, so the next successful one clears the message on the options
    // screens.
    optionsUnsaved = !saved;
    if (!saved) Chat_addLine(&game.chat, "Could not save options.txt");
}

static const char* optionsSaveProblem()
{
    return optionsUnsaved ? "Could not save options.txt" : nullptr;
}

static void uiChangeOption(int index)
{
    noteSaveFailure(Options_change(&game.options, index, 1));
}

static void uiKeyLabel(int index, char* out, int size)
{
    Options_getKeyLabel(&game.options, index, out, size);
}

static void uiSetKey(int index, int key)
{
    noteSaveFailure(Options_setKey(&game.options, index, key));
}

static int uiBoundKey(int index)
{
    // An index out of range gives -1, the same answer as an unbound key.
    return (index >= 0 && index < OPTIONS_KEY_COUNT) ? game.options.keyBindings[index].key : -1;
}

static void uiConsumeKey(int key)
{
    // The tick is stored with the key so that Game_screenKey, asking with its own tick, can drop a
    // press the screen has already used.
    Input_consumeKey(key, game.tickCount);
}

static void anaglyphChanged(bool on)
{
    Textures_setAnaglyph(on);
}

void Game_installUiHooks()
{
    // These are copies, so the game's texture fields must be set before this runs.
    uiTextures.gui = game.textureGui;
    uiTextures.icons = game.textureIcons;
    uiTextures.terrain = game.textureTerrain;
    uiHooks.openScreen = Game_openScreen;
    uiHooks.closeScreen = Game_closeScreen;
    uiHooks.newLevel = uiNewLevel;
    uiHooks.respawn = uiRespawn;
    uiHooks.saveLevel = Game_saveLevel;
    uiHooks.optionLabel = uiOptionLabel;
    uiHooks.changeOption = uiChangeOption;
    uiHooks.keyLabel = uiKeyLabel;
    uiHooks.setKey = uiSetKey;
    uiHooks.boundKey = uiBoundKey;
    uiHooks.sendChat = Game_sendChat;
    uiHooks.hoveredPlayerName = Game_hoveredPlayerName;
    uiHooks.consumeKey = uiConsumeKey;
    uiHooks.levelSaveProblem = Game_levelSaveProblem;
    uiHooks.optionsSaveProblem = optionsSaveProblem;
    Options_anaglyphChanged = anaglyphChanged;
}
