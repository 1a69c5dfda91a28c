// The level as a server sends it, compressed a chunk at a time: gzip of a
// 4-byte big-endian block count and then the blocks, read straight from the
// live level. Changes made while it streams are sent after it, so a block read
// before its change is put right and one read after is already new.
#pragma once
#include <cstdint>

struct Level;
struct LevelStream;

// Null when memory runs out.
LevelStream* LevelStream_start(const Level* level);
// Up to 1024 bytes of compressed data into out; returns how many (0 once the
// stream is done). *percent gets how much of the level has been read.
int LevelStream_next(LevelStream* ls, const Level* level, uint8_t* out, int* percent);
bool LevelStream_done(const LevelStream* ls);
void LevelStream_free(LevelStream* ls);
