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
        } else if (!game.mouseGrabbed) {
            Game_closeScreen();  // a click into the window captures the cursor again
        } else if (ev.code == 0 || ev.code == 1) {
            Game_clickMouse(ev.code);
            game.lastClickTick = game.tickCount;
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
        int step = game.shiftHeld ? -1 : 1;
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

// Held buttons repeat their click every quarter second.
static void heldButtons()
{
    int repeat = (int)(0.25f * game.timer.ticksPerSecond);
    for (int button = 0; button < 2; button++) {
        if (game.buttonHeld[button] && !game.buttonFromScreen[button] &&
            game.tickCount - game.lastClickTick >= repeat && game.mouseGrabbed) {
            Game_clickMouse(button);
            game.lastClickTick = game.tickCount;
        }
    }
}

// While a screen is open held buttons do not repeat, even right after it closes.
static void tickOpenScreen()
{
    game.lastClickTick = game.tickCount + 10000;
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
        game.inputCount = 0;
        tickOpenScreen();
        return;
    }
    // The first tick of a frame takes every queued event.
    int count = game.inputCount;
    game.inputCount = 0;
    pointerPass(game.inputQueue, count);
    if (game.attackCooldown > 0) game.attackCooldown--;
    keyPass(game.inputQueue, count);
    if (!game.currentScreen) heldButtons();
    if (!game.currentScreen) Game_dig();
    if (game.currentScreen) {
        if (game.attackCooldown < 1) {
            game.breakProgress = 0;
            game.breakDelay = 0;
        }
        tickOpenScreen();
    }
}

static float clampStep(float v)
{
    return v < -0.4f ? -0.4f : (v > 0.4f ? 0.4f : v);
}

void Game_tickHand()
{
    game.itemHeightO = game.itemHeight;
    if (game.raining) game.rainTick++;
    if (game.swinging) {
        if (game.swingTime == 6) {
            game.swingTime = 0;
            game.swinging = 0;
        } else {
            game.swingTime++;
        }
    }
    // A newly selected block: the hand goes down, the block is swapped at the
    // bottom, and the hand comes back up.
    int id = Inventory_getSelected(&game.world.player.inventory);
    if (id != game.heldBlockShown) game.itemHeight += clampStep(-game.itemHeight);
    else game.itemHeight += clampStep(1.0f - game.itemHeight);
    if (game.itemHeight < 0.1f) game.heldBlockShown = id;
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
    if (game.window) {
        AnimatedTextures_tick(game.animatedTextures, game.animatedTextureCount, game.textureTerrain,
                              game.options.anaglyph3d != 0);
    }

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

    rainSplashes();

    Render_tick(&game.renderer);

    // The world: mob spawning, every entity, the level's block ticks, the particles.
    WorldSim_tick(&game.world);

    // The autosave, in the background, and the news of finished saves.
    Game_levelSavingTick();
}
