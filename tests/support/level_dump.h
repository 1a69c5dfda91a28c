// Reading the level dump a game writes at shutdown when the environment's
// STONEWICK_TEST_LEVEL_DUMP names a file: a few text lines, then the blocks.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/file_bytes.h"

struct LevelDump {
    int width = 0, height = 0, depth = 0;    // x, z, y
    int mobs = -1, items = -1, health = -1;  // in the game's tables as it quit
    std::vector<uint8_t> blocks;             // index (y * height + z) * width + x
    int at(int x, int y, int z) const { return blocks[((size_t)y * height + z) * width + x]; }
};

// False when the file is missing or cut short.
inline bool LevelDump_read(const std::string& path, LevelDump* dump)
{
    std::vector<uint8_t> bytes = readFile(path);
    // The blocks start after the third line end (a scanf "\n" would eat block bytes that look like spaces).
    size_t consumed = 0;
    for (int lines = 0; lines < 3; consumed++) {
        if (consumed >= bytes.size()) return false;
        if (bytes[consumed] == '\n') lines++;
    }
    std::string text(bytes.begin(), bytes.begin() + (long)consumed);
    if (sscanf(text.c_str(), "size %d %d %d mobs %d items %d health %d", &dump->width, &dump->height, &dump->depth,
               &dump->mobs, &dump->items, &dump->health) != 6)
        return false;
    size_t n = (size_t)dump->width * dump->height * dump->depth;
    if (bytes.size() != consumed + n) return false;
    dump->blocks.assign(bytes.begin() + consumed, bytes.end());
    return true;
}
