// The level generator (being written).
#include "world/level_gen.h"

#include <cstring>

#include "world/level.h"

void LevelGen_generate(Level* level) {
    memset(level->blocks, 0, (size_t)level->width * level->height * level->depth);
}

void LevelGen_floodFill(int, int, int, uint8_t*, int, int, int, int) {}
