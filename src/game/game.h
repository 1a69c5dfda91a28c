// The one Game record that owns all run-time state, and the start-up,
// main loop and shutdown that drive it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/random.h"
#include "entity/world_sim.h"
#include "game/command_line.h"
#include "game/options.h"
#include "game/timer.h"
#include "mesh/animated_texture.h"
#include "net/network_client.h"
#include "render/chunk_renderer.h"
#include "render/font.h"
#include "ui/chat.h"
#include "ui/hud.h"
#include "ui/screen.h"
#include "world/hit_result.h"
#include "world/level.h"

struct GLFWwindow;

// Events one tick takes; past that presses and scrolls are dropped, while a
// release still finds room in the reserve (at most one per key or button), so
// nothing is ever held forever.
enum { INPUT_QUEUE_CAPACITY = 256, INPUT_RELEASE_RESERVE = 128 };

enum InputKind { INPUT_KEY = 0, INPUT_MOUSE = 1, INPUT_SCROLL = 2 };

struct InputEvent {
    int32_t kind;     // InputKind
    int32_t code;     // GLFW key, mouse button 0/1/2, or scroll +1/-1
    uint8_t pressed;  // 1 press, 0 release; always 1 for scroll
};

struct Game {
    // Window
    GLFWwindow* window;
    bool windowWasFocused;

    // Command line
    CommandLine cmd;
    char playerName[64];

    Options options;
    Timer timer;

    // The world being played: level, player, entities, particles, rules.
    WorldSim world;
    ChunkRenderer chunkRenderer;

    // The open screen, or null: at most one is open. While one is open the
    // cursor is free and the player's movement keys are released.
    Screen* currentScreen;
    Screen* frameStartScreen;  // the screen open when the frame began
    bool leftButtonWasDown;    // the last poll of the left button for screen clicks
    // A key a screen consumed when it closed itself, in this tick: it goes no further.
    int32_t consumedKey;
    int32_t consumedKeyTick;
    // A new level is being made behind the progress screen: screen input is ignored.
    bool progressActive;
    bool screenshotRequested;  // F2: save the next drawn frame

    // Picking (per frame)
    HitResult hitResult;
    int32_t noHit;
    Entity* pickedEntity;

    // Frame colours
    float fogRed, fogGreen, fogBlue;

    // Input and block editing
    InputEvent inputQueue[INPUT_QUEUE_CAPACITY + INPUT_RELEASE_RESERVE];
    int32_t inputCount;
    // Polled once per tick from the window (tests set them directly).
    uint8_t buttonHeld[2];  // left, right mouse button down
    uint8_t shiftHeld;
    uint8_t mouseGrabbed;  // the cursor is captured for mouse look
    int32_t tickCount;
    int32_t lastClickTick;
    int32_t attackCooldown;  // ticks during which left clicks and digging do nothing
    int32_t breakProgress;   // digging ticks on the current block
    int32_t breakHardness;
    int32_t breakDelay;  // ticks before the next block can be dug
    int32_t lastBreakX, lastBreakY, lastBreakZ;
    uint8_t swinging;
    int32_t swingTime;
    float itemHeight, itemHeightO;
    int32_t heldBlockShown;  // block id shown in the hand, -1 none
    uint8_t raining;
    int32_t rainTick;
    Random rainRandom;  // seeded from the clock when rain first falls
    uint8_t rainSeeded;
    int32_t hudTick;
    // Entity removals counted when the pick was made: a click acts on the
    // picked entity only while no table has moved entries since.
    uint32_t pickRemovals;

    // How new levels are made: progress on the progress screen, the player as creator.
    LevelGenConfig levelGen;

    // Texture ids
    uint32_t textureTerrain;
    uint32_t textureDirt;
    uint32_t textureRock;
    uint32_t textureWater;
    uint32_t textureGui;
    uint32_t textureIcons;
    uint32_t textureChar;  // loaded on first use
    uint32_t textureRain;  // loaded on first use

    Font font;

    // The animated tiles, in the order they are updated: lava, then water.
    AnimatedTexture lavaTexture;
    AnimatedTexture waterTexture;
    AnimatedTexture* animatedTextures[2];
    int32_t animatedTextureCount;

    // HUD and chat
    ChatHistory chat;
    char hoveredPlayerName[HUD_NAME_BYTES];
    char fpsText[64];
    int32_t chunkUpdates;
    // When the memory freed by a level's set-up and its first frames is given
    // back (0: nothing pending); see Game_releaseMemorySoon.
    int64_t releaseMemoryAtMillis;

    // Network: the connection and the remote players (net_play.cpp).
    NetworkClient net;
    bool connecting;
    bool awaitingConnection;
    bool netActive;
    bool abortTick;
};

extern Game game;

// Start-up and main loop; returns once the window has closed and the game has shut down.
// Start-up failures end the process with exit code 1.
void Game_run();
void Game_shutdown();
// Replaces the level by a newly generated one of 128 << sizeIndex blocks square
// (sizeIndex 0, 1, 2), behind the progress screen.
void Game_newLevel(int sizeIndex);
// A few seconds after a new level is in and every chunk of it built, the
// heap's free pages go back to the system (once).
void Game_releaseMemorySoon();
// Pieces of start-up that tools drawing with the game's renderer share:
// the fixed GL state, the start-up textures and font (and the progress screen
// pointed at them), the lava and water tiles.
void Game_setFixedGlState();
void Game_loadTextures();
void Game_initAnimatedTextures();
// One fixed 1/20 s step of the game (tick.cpp).
void Game_tick();
// The tick's screen and input step: queued events, clicks, held buttons and digging.
void Game_tickInput();
// The tick's hand step: the swing and the held block lowered and raised on a change.
void Game_tickHand();

// Block editing (block_editing.cpp). Button 0 attacks or breaks, 1 uses or places.
// A new game's hand: nothing picked, nothing shown in it, no swing, no block dug.
void Game_resetBlockEditing();
void Game_clickMouse(int button);
void Game_destroyBlock(int x, int y, int z);
bool Game_isFreeOfEntities(const AABB* box);
// Middle button: selects the hotbar slot of the block under the crosshair.
void Game_pickBlock();
// One tick of the held left button on the block under the crosshair.
void Game_dig();
// The picked entity, or null when it has gone or its slot may now hold another.
Entity* Game_pickedEntity();
// The world part of one frame: mouse look, the pick under the crosshair, then
// the renderer with what it needs; its fog colour and chunk updates come back here.
void Game_renderFrame(float pt);

// Reports a pending OpenGL error on standard error and ends the process with
// exit code 1; otherwise returns GL_NO_ERROR.
unsigned Gl_checkError(const char* label);

// The level file (level_saving.cpp), single-player only and never in the frame-rate
// probe. At start-up: "level.dat" read into the level, or a level generated (false),
// then the entities restored from the graph the load gave (true when the file gave
// the player).
struct LevelGraph;
bool Game_loadLevel(LevelGraph* graph);
bool Game_restoreEntities(LevelGraph* graph);
// "Save level..": a background save of the level now; the chat history says when
// it is saved, or why not.
void Game_saveLevel();
// Every tick: takes finished saves and starts the autosave every five minutes of play.
void Game_levelSavingTick();
// Waits for a running save, then saves once more.
void Game_saveAtShutdown();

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
void Game_sendChat(const char* text);
// The player-list name under the mouse, or null.
const char* Game_hoveredPlayerName();

// Input callbacks (input.cpp) queue events for the next tick.
void Input_install(GLFWwindow* window);
void Input_queue(int32_t kind, int32_t code, bool pressed);
// Held buttons and shift from the window, when there is one.
void Input_poll();
// The window callbacks' routing, callable without a window.
void Input_onKey(int key, int action);
void Input_onMouseButton(int button, int action);
void Input_onScroll(double dy);
void Input_onChar(unsigned int codepoint);
// Mouse look: while the pointer is grabbed, its offset from the window centre
// turns the player, and the pointer goes back to the centre.
void Input_mouseLook();
