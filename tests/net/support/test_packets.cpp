// Server packets written out field by field.
#include "test_packets.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

// Builds one packet: the constructor writes the id byte, and each method appends a field and
// returns the writer, so calls chain in wire order.
struct Writer {
    Bytes b;
    explicit Writer(int id) { b.push_back((uint8_t)id); }
    Writer& u8(int v)
    {
        b.push_back((uint8_t)v);
        return *this;
    }
    // High byte first. Negative values go out as two's complement: -3231 becomes F3 61.
    Writer& u16(int v)
    {
        b.push_back((uint8_t)((unsigned)v >> 8));
        b.push_back((uint8_t)v);
        return *this;
    }
    // The field is 64 bytes whatever the length of s: shorter text is padded with spaces, longer
    // text is cut.
    Writer& text(const std::string& s)
    {
        for (size_t i = 0; i < 64; i++) b.push_back(i < s.size() ? (uint8_t)s[i] : (uint8_t)' ');
        return *this;
    }
};

}  // namespace

Bytes TestPacket_identification(const std::string& name, const std::string& motd, int userType)
{
    return Writer(0).u8(7).text(name).text(motd).u8(userType).b;
}

Bytes TestPacket_ping() { return Writer(1).b; }

Bytes TestPacket_levelInitialize() { return Writer(2).b; }

// The data area is 1024 bytes in every chunk, zero-filled after the data, so the packet is 1028
// bytes long. The reader needs count to tell data from filling.
Bytes TestPacket_levelChunk(const Bytes& data, int count, int percent)
{
    Writer w(3);
    w.u16(count);
    for (size_t i = 0; i < 1024; i++) w.u8(i < data.size() ? data[i] : 0);
    w.u8(percent);
    return w.b;
}

Bytes TestPacket_levelFinalize(int xSize, int ySize, int zSize) { return Writer(4).u16(xSize).u16(ySize).u16(zSize).b; }

Bytes TestPacket_setBlock(int x, int y, int z, int id) { return Writer(6).u16(x).u16(y).u16(z).u8(id).b; }

Bytes TestPacket_spawnPlayer(int id, const std::string& name, int x, int y, int z, int yaw, int pitch)
{
    return Writer(7).u8(id).text(name).u16(x).u16(y).u16(z).u8(yaw).u8(pitch).b;
}

Bytes TestPacket_position(int id, int x, int y, int z, int yaw, int pitch)
{
    return Writer(8).u8(id).u16(x).u16(y).u16(z).u8(yaw).u8(pitch).b;
}

Bytes TestPacket_moveRotate(int id, int dx, int dy, int dz, int yaw, int pitch)
{
    return Writer(9).u8(id).u8(dx).u8(dy).u8(dz).u8(yaw).u8(pitch).b;
}

Bytes TestPacket_move(int id, int dx, int dy, int dz) { return Writer(10).u8(id).u8(dx).u8(dy).u8(dz).b; }

Bytes TestPacket_rotate(int id, int yaw, int pitch) { return Writer(11).u8(id).u8(yaw).u8(pitch).b; }

Bytes TestPacket_despawnPlayer(int id) { return Writer(12).u8(id).b; }

Bytes TestPacket_message(int id, const std::string& text) { return Writer(13).u8(id).text(text).b; }

Bytes TestPacket_disconnect(const std::string& reason) { return Writer(14).text(reason).b; }

Bytes TestPacket_userType(int type) { return Writer(15).u8(type).b; }

Bytes TestPacket_gzip(const Bytes& raw)
{
    z_stream z{};
    // Window bits 31 are 15 plus 16, which makes zlib write a gzip header and trailer instead of
    // its own.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after deflateInit2 because it depends on the stream's settings. With
    // that much room, one Z_FINISH call can write everything.
    Bytes out(deflateBound(&z, raw.size()) + 64);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = (uInt)raw.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    // avail_out is now the unused room at the end, which is cut off.
    out.erase(out.end() - z.avail_out, out.end());
    deflateEnd(&z);
    return out;
}

// The count goes in front as four bytes, high byte first. It is passed separately and not checked
// against the size of blocks.
Bytes TestPacket_levelBytes(const Bytes& blocks, uint32_t count)
{
    Bytes b = {(uint8_t)(count >> 24), (uint8_t)(count >> 16), (uint8_t)(count >> 8), (uint8_t)count};
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

// chunkSize must be from 1 to 1024, the room in one chunk packet. With 2500 bytes and 1024 per
// chunk, the division rounds up to 3 chunks of 1024, 1024 and 452 bytes, marked 33, 66 and 100
// percent. Empty input gives just the initialize and finalize packets.
Bytes TestPacket_levelTransfer(const Bytes& gzip, int xSize, int ySize, int zSize, int chunkSize)
{
    Bytes out = TestPacket_levelInitialize();
    size_t chunks = (gzip.size() + chunkSize - 1) / chunkSize;
    for (size_t i = 0; i < chunks; i++) {
        size_t from = i * chunkSize;
        size_t n = std::min(gzip.size() - from, (size_t)chunkSize);
        Bytes part(gzip.begin() + from, gzip.begin() + from + n);
        TestPacket_append(&out, TestPacket_levelChunk(part, (int)n, (int)((i + 1) * 100 / chunks)));
    }
    TestPacket_append(&out, TestPacket_levelFinalize(xSize, ySize, zSize));
    return out;
}

// x runs fastest, then z, then y. With ySize 64, layers 0 to 30 hold 1, layer 31 holds 2 and the
// rest stay 0.
Bytes TestPacket_flatBlocks(int xSize, int ySize, int zSize)
{
    Bytes blocks((size_t)xSize * ySize * zSize, 0);
    int ground = ySize / 2;
    for (int y = 0; y < ground; y++)
        for (int z = 0; z < zSize; z++)
            for (int x = 0; x < xSize; x++)
                blocks[((size_t)y * zSize + z) * xSize + x] = y == ground - 1 ? 2 : 1;   // grass over stone
    return blocks;
}

void TestPacket_append(Bytes* to, const Bytes& more) { to->insert(to->end(), more.begin(), more.end()); }

// The result is unsigned, 0 to 65535, so a coordinate written as -1 reads back as 65535.
int TestPacket_u16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

std::string TestPacket_text(const uint8_t* field)
{
    std::string s((const char*)field, 64);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Appends whole packets to out and returns true only if the stream ends on a packet boundary. For
// a packet cut short, rest gets the number of its bytes that came; for an unknown id it stays 0.
bool TestPacket_parseClient(const Bytes& stream, std::vector<ClientPacket>* out, size_t* rest)
{
    size_t pos = 0;
    if (rest) *rest = 0;
    while (pos < stream.size()) {
        int id = stream[pos];
        size_t len = id == 0 ? 131 : id == 5 ? 9 : id == 8 ? 10 : id == 13 ? 66 : 0;
        // An unknown id has no length to step over, so parsing stops here; otherwise pos would
        // never advance.
        if (len == 0) return false;
        if (stream.size() - pos < len) {
            if (rest) *rest = stream.size() - pos;
            return false;
        }
        out->push_back({id, Bytes(stream.begin() + pos, stream.begin() + pos + len)});
        pos += len;
    }
    return true;
}
