// The Game record of the shell's own state (window, screens, options, rain,
// textures, chat) with the world record and the renderer it plays, and the
// start-up, main loop and shutdown that drive it (game.cpp). Each other module
// of the shell has its own header and keeps its own record: the input
// (input.h), the pick, digging and hand (block_editing.h) and the network
// session (net_play.h). Programs beside the shell use shell.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/random.h"
#include "entity/world_sim.h"
#include "game/command_line.h"
#include "game/input.h"
#include "game/options.h"
#include "game/shell.h"
#include "game/timer.h"
#include "mesh/animated_texture.h"
#include "render/font.h"
#include "render/renderer.h"
#include "ui/chat.h"
#include "ui/hud.h"
#include "ui/screen.h"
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
    // A new level is being made behind the progress screen: screen input is ignored.
    bool progressActive;
    bool screenshotRequested;  // F2: save the next drawn frame

    // Frame colours
    float fogRed, fogGreen, fogBlue;

    int32_t tickCount;
    uint8_t raining;
    int32_t rainTick;
    Random rainRandom;  // seeded from the clock when rain first falls
    uint8_t rainSeeded;
    int32_t hudTick;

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
