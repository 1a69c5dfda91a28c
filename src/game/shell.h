// The shell's face for the programs that run its pieces without its main loop
// (the view tool, the game-tick benchmark): the records it plays, reached
// through these calls instead of the Game record (game.h).
#pragma once
#include <cstdint>

struct GLFWwindow;
struct Options;
struct Renderer;
struct WorldSim;

WorldSim* Shell_world();
Renderer* Shell_renderer();
Options* Shell_options();
// The window the frame draws into and the textures load for.
void Shell_setWindow(GLFWwindow* window);
// The terrain atlas, once Game_loadTextures has loaded it.
uint32_t Shell_terrainTexture();
// Everything as at process start (no window), then the default options, the
// game's timer of 20 ticks a second, the input and the hand reset.
void Shell_resetHeadless();
// Rain on or off, as F5 turns it.
void Shell_setRaining(bool on);

// Pieces of start-up that tools drawing with the game's renderer share:
// the start-up textures and font (and the progress screen pointed at them),
// the lava and water tiles.
void Game_loadTextures();
void Game_initAnimatedTextures();
// One step of the lava and water tiles into the terrain atlas, as each tick makes it.
void Game_tickAnimatedTextures();
// The world part of one frame: mouse look, the pick under the crosshair, then
// the renderer with what it needs; its fog colour and chunk updates come back here.
void Game_renderFrame(float pt);
