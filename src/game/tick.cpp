// The game tick: one fixed 1/20 s step, in a fixed order: animated tiles,
// HUD, music and network, queued input with clicks and digging, the hand,
// rain, the chunk renderer, then the world's own tick (spawning, every
// entity, the level's block ticks and the particles).
#include <GLFW/glfw3.h>

#include "audio/music.h"
#include "game/block_editing.h"
#include "game/game.h"
#include "game/input.h"
#include "game/level_saving.h"
#include "game/net_play.h"
#include "game/screen_control.h"
#include "game/tick.h"
#include "platform/clock.h"
#include "render/textures.h"
#include "world/block.h"

// Escape and Tab come with the screens (ui/screen.h).
enum { KEY_F5 = 294, KEY_DIGIT_1 = 49, KEY_DIGIT_9 = 57 };

// Scroll and mouse presses, in queue order.
static void pointerPass(const InputEvent* events, int count)
{
    for (int i = 0; i < count; i++) {
        const InputEvent& ev = events[i];
        if (ev.kind == INPUT_KEY) continue;
        if (ev.kind == INPUT_SCROLL) {
            Inventory_scroll(&game.world.player.inventory, ev.code);
            continue;
        }
        if (!ev.pressed) continue;
        if (Screen* s = game.currentScreen) {
            // A screen that lets input through still gets the clicks.
            if (s->mouseClicked) {
                int x = 0, y = 0;
                Game_guiMousePos(&x, &y);
                s->mouseClicked(s, x, y, ev.code == 0 || ev.code == 1 ? ev.code : 2);
            }
        } else if (!Input_state()->mouseGrabbed) {
            Game_closeScreen();  // a click into the window captures the cursor again
        } else if (ev.code == 0 || ev.code == 1) {
            Game_playerClick(ev.code);
        } else if (ev.code == 2) {
            Game_pickBlock();
        }
    }
}

static void fireArrow()
{
    Player* p = &game.world.player;
    if (p->arrows <= 0 || game.world.entities.arrowCount >= ARROW_CAPACITY) return;
    if (Arrow_spawn(&game.world, &p->e, p->e.x, p->e.y, p->e.z, p->e.yRot, p->e.xRot, 1.2f)) p->arrows -= 1;
}

// Keys that act only with no screen open: the game menu, rain, arrows.
static void gameKey(int key)
{
    if (key == KEY_ESCAPE) Game_openGameMenu();
    if (key == KEY_F5) game.raining = !game.raining;
    if (key == KEY_TAB) fireArrow();
}

// The hotbar's number keys and the view distance key, with or without a screen.
static void hotbarAndFogKeys(int key)
{
    if (key >= KEY_DIGIT_1 && key <= KEY_DIGIT_9) game.world.player.inventory.selected = key - KEY_DIGIT_1;
    if (key == game.options.keyBindings[KEY_TOGGLE_FOG].key) {
        int step = Input_state()->shiftHeld ? -1 : 1;
        game.options.viewDistance = (game.options.viewDistance + step) & 3;
        Options_save(&game.options);
    }
}

// Key presses and releases, in queue order.
static void keyPass(const InputEvent* events, int count)
{
    static const int kMovement[PLAYER_KEY_COUNT][2] = {
        {KEY_FORWARD, PLAYER_KEY_FORWARD}, {KEY_BACK, PLAYER_KEY_BACK}, {KEY_LEFT, PLAYER_KEY_LEFT},
        {KEY_RIGHT, PLAYER_KEY_RIGHT},     {KEY_JUMP, PLAYER_KEY_JUMP},
    };
    for (int i = 0; i < count; i++) {
        const InputEvent& ev = events[i];
        if (ev.kind != INPUT_KEY) continue;
        // A key bound twice moves both ways.
        for (const auto& m : kMovement) {
            if (ev.code == game.options.keyBindings[m[0]].key) Player_setKey(&game.world.player, m[1], ev.pressed != 0);
        }
        if (!ev.pressed) continue;
        if (Screen* s = game.currentScreen) {
            // F2, and the key that closes the block grid, go no further.
            if (Game_screenKey(ev.code)) continue;
            if (s->keyPressed) s->keyPressed(s, 0, ev.code);
        }
        // A key the screen closed on goes on as with no screen.
        if (!game.currentScreen) {
            if (Game_screenKey(ev.code)) continue;
            gameKey(ev.code);
        }
        hotbarAndFogKeys(ev.code);
    }
}

// While a screen is open held buttons do not repeat, even right after it closes.
static void tickOpenScreen()
{
    Game_holdBackRepeats();
    Screen* s = game.currentScreen;
    if (s->tick) s->tick(s);
}

void Game_tickInput()
{
    Input_poll();
    Input_noteHeldButtons();
    // A dead player always looks at the game-over screen.
    if (!game.currentScreen && game.world.player.e.health <= 0) Game_openScreen(nullptr);
    // A screen that takes the input itself: queued events are dropped.
    if (game.currentScreen && !game.currentScreen->passInput) {
        Input_dropQueue();
        tickOpenScreen();
        return;
    }
    // The first tick of a frame takes every queued event.
    int32_t count = 0;
    const InputEvent* events = Input_takeQueue(&count);
    pointerPass(events, count);
    Game_coolDownAttack();
    keyPass(events, count);
    if (!game.currentScreen) Game_repeatHeldClicks();
    if (!game.currentScreen) Game_dig();
    if (game.currentScreen) {
        Game_stopDiggingUnderScreen();
        tickOpenScreen();
    }
}

// Water drops on the ground around the player while it rains.
static void rainSplashes()
{
    if (!game.raining) return;
    if (!game.rainSeeded) {
        Random_initFromTime(&game.rainRandom, Platform_seedTime());
        game.rainSeeded = 1;
    }
    const Entity* p = &game.world.player.e;
    int px = (int)p->x, py = (int)p->y, pz = (int)p->z;
    for (int i = 0; i < 50; i++) {
        int x = px - 4 + Random_nextInt(&game.rainRandom, 9);
        int z = pz - 4 + Random_nextInt(&game.rainRandom, 9);
        int h = Level_getHighestTile(&game.world.level, x, z);
        if (h < py - 4 || h > py + 4) continue;
        float fx = Random_nextFloat(&game.rainRandom);
        float fz = Random_nextFloat(&game.rainRandom);
        Particle drop;
        WaterDropParticle_init(&drop, &game.world.level, (float)x + fx, (float)h + 0.1f, (float)z + fz);
        ParticleEngine_add(&game.world.particles, &drop);
    }
}

void Game_tick()
{
    game.tickCount += 1;

    // The animated lava and water tiles into the terrain atlas (with a window only).
    if (game.window) Game_tickAnimatedTextures();

    // HUD: the heart shake counter and the chat lines' ages.
    Game_hudTick();

    Music_tick();

    // The network: the connect result, the server's packets, our position. A
    // broken connection ends the tick here.
    if (!NetPlay_tick()) return;

    // Queued input, clicks, held buttons and digging, or the open screen.
    Game_tickInput();

    // The swing and the block in the hand.
    Game_tickHand();
    if (game.raining) game.rainTick++;

    rainSplashes();

    Render_tick(&game.renderer);

    // The world: mob spawning, every entity, the level's block ticks, the particles.
    WorldSim_tick(&game.world);

    // The autosave, in the background, and the news of finished saves.
    Game_levelSavingTick();
}
