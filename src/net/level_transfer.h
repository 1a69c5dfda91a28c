// The level a server sends: gzip data whose inflated form is a 4-byte
// big-endian block count and then the blocks. Sizes come off the wire, so they
// are checked in 64 bits before anything is allocated.
#pragma once
#include <cstddef>
#include <cstdint>

// The number of blocks of a level of these sizes, or 0 when a size is 0 or the
// level would hold more than the game installs (LEVEL_MAX_NETWORK_BLOCKS).
int64_t LevelTransfer_blockCount(int width, int height, int depth);

// Inflates gzip data that must hold exactly blocks + 4 bytes, of which the
// first four give the block count. Returns those bytes (malloc'd; the blocks
// start at offset 4), or null when the data is damaged, shorter or longer than
// that, counts other blocks, or the memory cannot be had.
uint8_t* LevelTransfer_inflate(const uint8_t* data, size_t length, int64_t blocks);
