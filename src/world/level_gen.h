// The level generator: fills an allocated level with an island world, phase
// by phase, reporting progress through the config's sink.
#pragma once
#include <cstdint>

struct Level;
struct LevelGenConfig;

// The level's sizes must be set and its blocks allocated (contents undefined).
void LevelGen_generate(Level* level, const LevelGenConfig* config);

// Scan-line fill of air with id from (x, y, z), sideways and downward only.
// Lava turns water directly below it into stone. Does nothing if its stack
// cannot be allocated.
void LevelGen_floodFill(int w, int h, int d, uint8_t* blocks, int x, int y, int z, int id);
