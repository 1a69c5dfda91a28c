// The one Game record that owns all run-time state, and the start-up,
// main loop and shutdown that drive it.
#pragma once
#include <cstdint>

#include "app/command_line.h"
#include "app/options.h"
#include "app/timer.h"
#include "render/animated_texture.h"
#include "render/font.h"

struct GLFWwindow;

enum { INPUT_QUEUE_CAPACITY = 256 };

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

    // Input and block editing
    InputEvent inputQueue[INPUT_QUEUE_CAPACITY];
    int32_t inputCount;
    int32_t tickCount;
    int32_t lastClickTick;
    int32_t attackCooldown;

    // Progress screen
    char progressTitle[64];
    char progressText[64];
    int64_t progressLastDraw;   // Timer_millis of the last progress draw

    // Texture ids
    uint32_t textureTerrain;
    uint32_t textureDirt;
    uint32_t textureRock;
    uint32_t textureWater;
    uint32_t textureGui;
    uint32_t textureIcons;
    uint32_t textureChar;       // loaded on first use
    uint32_t textureRain;       // loaded on first use

    Font font;

    // The animated tiles, in the order they are updated: lava, then water.
    AnimatedTexture lavaTexture;
    AnimatedTexture waterTexture;
    AnimatedTexture* animatedTextures[2];
    int32_t animatedTextureCount;

    // HUD
    char fpsText[64];
    int32_t chunkUpdates;

    // Network
    bool connecting;
    bool awaitingConnection;
    bool netActive;
    bool noLevelTicks;
    bool abortTick;
};

extern Game game;

// Start-up and main loop; returns once the window has closed and the game has shut down.
// Start-up failures end the process with exit code 1.
void Game_run();
void Game_shutdown();
// One fixed 1/20 s step of the game.
void Game_tick();

// Reports a pending OpenGL error on standard output and ends the process with
// exit code 0; otherwise returns GL_NO_ERROR.
unsigned Gl_checkError(const char* label);

// Input callbacks (input.cpp) queue events for the next tick.
void Input_install(GLFWwindow* window);
void Input_queue(int32_t kind, int32_t code, bool pressed);
