// Checking and inflating a level received from a server.
#include "net/level_transfer.h"

#include <climits>
#include <cstdlib>
#include <zlib.h>

#include "world/level.h"

int64_t LevelTransfer_blockCount(int width, int height, int depth)
{
    if (width <= 0 || height <= 0 || depth <= 0) return 0;
    int64_t n = (int64_t)width * height * depth;   // each below 2^16: no overflow
    return n > LEVEL_MAX_NETWORK_BLOCKS ? 0 : n;
}

uint8_t* LevelTransfer_inflate(const uint8_t* data, size_t length, int64_t blocks)
{
    if (blocks <= 0 || blocks > LEVEL_MAX_NETWORK_BLOCKS || length > UINT_MAX) return nullptr;
    size_t size = (size_t)blocks + 4;
    uint8_t* out = (uint8_t*)malloc(size);
    if (!out) return nullptr;

    z_stream z{};
    if (inflateInit2(&z, 31) != Z_OK) {   // 31: gzip-wrapped deflate data
        free(out);
        return nullptr;
    }
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = (uInt)length;
    z.next_out = out;
    z.avail_out = (uInt)size;
    int r = inflate(&z, Z_FINISH);
    size_t produced = size - z.avail_out;
    inflateEnd(&z);

    // The stream must end exactly at the last block, so no byte of the level
    // is left unwritten, and its own count must agree with the sizes.
    bool whole = r == Z_STREAM_END && produced == size;
    uint32_t count = whole ? ((uint32_t)out[0] << 24) | ((uint32_t)out[1] << 16) | ((uint32_t)out[2] << 8) | out[3] : 0;
    if (!whole || (int64_t)count != blocks) {
        free(out);
        return nullptr;
    }
    return out;
}
