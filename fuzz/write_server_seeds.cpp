// Writes the server fuzzer's seeds: players joining, moving, building, talking
// and sending what they should not, in the segments the target reads.
#include <cstdio>
#include <string>
#include <vector>

#include "net/packet.h"

using Bytes = std::vector<uint8_t>;

// Gives a fixed 64-byte field padded with spaces; a longer string is cut at 64 bytes and no
// terminator is written.
static Bytes text(const char* s)
{
    Bytes b(64, ' ');
    for (size_t i = 0; s[i] && i < 64; i++) b[i] = (uint8_t)s[i];
    return b;
}

// Comes to 131 bytes (two lead bytes, two text fields, a final zero), so it fits in one segment.
static Bytes identification(const char* name)
{
    Bytes p = {0, 7};
    Bytes t = text(name), m = text("--");
    p.insert(p.end(), t.begin(), t.end());
    p.insert(p.end(), m.begin(), m.end());
    p.push_back(0);
    return p;
}

static Bytes setBlock(int x, int y, int z, int mode, int id)
{
    return {5, 0, (uint8_t)x, 0, (uint8_t)y, 0, (uint8_t)z, (uint8_t)mode, (uint8_t)id};
}

// Coordinates go high byte first, in 1/32 of a block: 2000 becomes 7 and 208.
static Bytes position(int x, int y, int z, int yaw, int pitch)
{
    return {8,          255,          (uint8_t)(x >> 8), (uint8_t)x, (uint8_t)(y >> 8), (uint8_t)y, (uint8_t)(z >> 8),
            (uint8_t)z, (uint8_t)yaw, (uint8_t)pitch};
}

static Bytes message(const char* s)
{
    Bytes p = {13, 255};
    Bytes t = text(s);
    p.insert(p.end(), t.begin(), t.end());
    return p;
}

// One segment: header (connection, reads, tick), length, bytes (split when long).
static void segment(Bytes* out, int header, const Bytes& bytes)
{
    // A length byte holds at most 255, so 300 bytes become pieces of 255 and 45, each repeating
    // the header and with it the read and tick flags. The at == 0 test lets an empty list still
    // produce one segment.
    for (size_t at = 0; at < bytes.size() || at == 0; at += 255) {
        size_t n = bytes.size() - at < 255 ? bytes.size() - at : 255;
        out->push_back((uint8_t)header);
        out->push_back((uint8_t)n);
        out->insert(out->end(), bytes.begin() + (long)at, bytes.begin() + (long)(at + n));
        if (bytes.empty()) break;
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: write_server_seeds DIR\n");
        return 2;
    }
    std::vector<std::pair<std::string, Bytes>> seeds;
    Bytes join;
    segment(&join, 0 | 4 | 8, identification("alice"));
    segment(&join, 1 | 4 | 8, identification("bob"));
    // Empty segments carry no data; they run 40 more ticks while draining connection 0 alone.
    for (int i = 0; i < 40; i++) segment(&join, 4 | 8, {});
    seeds.push_back({"join", join});

    // The target opens the server anew for each input, so this session has to begin with the
    // joins.
    Bytes play = join;
    segment(&play, 0 | 4 | 8, position(8 * 32, 9 * 32, 8 * 32, 10, 20));
    segment(&play, 0 | 4 | 8, position(9 * 32, 9 * 32, 8 * 32, 30, 20));
    // 2000 / 32 is 62.5 blocks, outside the target's 16-block level.
    segment(&play, 1 | 4 | 8, position(2000, 9 * 32, 8 * 32, 30, 20));
    segment(&play, 0 | 4 | 8, setBlock(3, 7, 3, 1, 20));
    segment(&play, 0 | 4 | 8, setBlock(3, 6, 3, 0, 1));
    segment(&play, 0 | 4 | 8, setBlock(3, 0, 3, 0, 1));
    segment(&play, 1 | 4 | 8, setBlock(40, 7, 3, 1, 8));
    segment(&play, 1 | 4 | 8, message("hello"));
    // The target allows two players, so connection 2 is one too many; its second try also repeats
    // a name already in use.
    segment(&play, 2 | 4 | 8, identification("carol"));
    segment(&play, 2 | 4 | 8, identification("alice"));
    seeds.push_back({"play", play});

    Bytes bad = join;
    segment(&bad, 0 | 4 | 8, {200, 1, 2});
    segment(&bad, 1 | 4 | 8, identification("bob"));
    // Leaving out 4 keeps this connection's queued output unread when the tick runs.
    segment(&bad, 1 | 8, message("\x01\x02 odd"));
    seeds.push_back({"bad", bad});

    bool ok = true;
    for (const auto& [name, bytes] : seeds) {
        FILE* f = fopen((std::string(argv[1]) + "/" + name).c_str(), "wb");
        if (!f) return 1;
        ok &= fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok &= fclose(f) == 0;
    }
    return ok ? 0 : 1;
}
