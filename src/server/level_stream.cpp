// Streaming deflate of the level in 1024-byte pieces.
#include "server/level_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <zlib.h>

#include "net/packet.h"
#include "world/level.h"

struct LevelStream {
    z_stream z;
    uint8_t head[4];  // the block count
    int64_t read;     // bytes of head and blocks given to deflate
    int64_t total;
    bool finished;  // deflate returned Z_STREAM_END
};

LevelStream* LevelStream_start(const Level* level)
{
    LevelStream* ls = new (std::nothrow) LevelStream{};
    if (!ls) return nullptr;
    // 31: the gzip wrapper the client inflates.
    if (deflateInit2(&ls->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete ls;
        return nullptr;
    }
    uint32_t n = (uint32_t)((int64_t)level->width * level->height * level->depth);
    ls->head[0] = (uint8_t)(n >> 24);
    ls->head[1] = (uint8_t)(n >> 16);
    ls->head[2] = (uint8_t)(n >> 8);
    ls->head[3] = (uint8_t)n;
    ls->total = 4 + (int64_t)n;
    return ls;
}

int LevelStream_next(LevelStream* ls, const Level* level, uint8_t* out, int* percent)
{
    ls->z.next_out = out;
    ls->z.avail_out = LEVEL_CHUNK_BYTES;
    while (ls->z.avail_out > 0 && !ls->finished) {
        // Input in slices: the head, then the blocks from where deflate left off.
        const uint8_t* in;
        int64_t left;
        if (ls->read < 4) {
            in = ls->head + ls->read;
            left = 4 - ls->read;
        } else {
            in = level->blocks + (ls->read - 4);
            left = ls->total - ls->read;
        }
        if (left > 65536) left = 65536;
        ls->z.next_in = const_cast<Bytef*>(in);
        ls->z.avail_in = (uInt)left;
        int flush = ls->read + left >= ls->total ? Z_FINISH : Z_NO_FLUSH;
        int r = deflate(&ls->z, flush);
        ls->read += left - ls->z.avail_in;
        if (r == Z_STREAM_END) ls->finished = true;
        else if (r != Z_OK && r != Z_BUF_ERROR) break;
    }
    ls->z.next_in = nullptr;
    ls->z.avail_in = 0;
    *percent = (int)(ls->read * 100 / ls->total);
    return LEVEL_CHUNK_BYTES - (int)ls->z.avail_out;
}

bool LevelStream_done(const LevelStream* ls)
{
    return ls->finished;
}

void LevelStream_free(LevelStream* ls)
{
    if (!ls) return;
    deflateEnd(&ls->z);
    delete ls;
}
