// The Game record of the shell's own state (window, input queue, screens, the
// hand, the network session, textures, chat) with the world record it plays,
// and the start-up, main loop and shutdown that drive it (game.cpp). Each
// other module of the shell has its own header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/random.h"
#include "entity/world_sim.h"
#include "game/command_line.h"
#include "game/input.h"
#include "game/options.h"
#include "game/timer.h"
#include "mesh/animated_texture.h"
#include "net/network_client.h"
#include "render/font.h"
#include "render/renderer.h"
#include "ui/chat.h"
#include "ui/hud.h"
#include "ui/screen.h"
#include "world/hit_result.h"
#include "world/level.h"

struct GLFWwindow;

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
    Renderer renderer;  // written only by render/'s own calls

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
    // The button went down while a screen was open (the click that closed a
    // menu, say): until it is let go it neither digs nor repeats its click.
    uint8_t buttonFromScreen[2];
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
// the start-up textures and font (and the progress screen pointed at them),
// the lava and water tiles.
void Game_loadTextures();
void Game_initAnimatedTextures();
// The world part of one frame: mouse look, the pick under the crosshair, then
// the renderer with what it needs; its fog colour and chunk updates come back here.
void Game_renderFrame(float pt);

