// Packets as a protocol-7 server writes them, built byte by byte from the
// packet layouts (not with the client's own code), and the client's packets
// taken apart again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Server to client.
Bytes TestPacket_identification(const std::string& name, const std::string& motd, int userType);
Bytes TestPacket_ping();
Bytes TestPacket_levelInitialize();
// count goes into the count field as given; the data field holds the first
// min(data size, 1024) bytes of data, zero-padded.
Bytes TestPacket_levelChunk(const Bytes& data, int count, int percent);
Bytes TestPacket_levelFinalize(int xSize, int ySize, int zSize);
Bytes TestPacket_setBlock(int x, int y, int z, int id);
Bytes TestPacket_spawnPlayer(int id, const std::string& name, int x, int y, int z, int yaw, int pitch);
Bytes TestPacket_position(int id, int x, int y, int z, int yaw, int pitch);
Bytes TestPacket_moveRotate(int id, int dx, int dy, int dz, int yaw, int pitch);
Bytes TestPacket_move(int id, int dx, int dy, int dz);
Bytes TestPacket_rotate(int id, int yaw, int pitch);
Bytes TestPacket_despawnPlayer(int id);
Bytes TestPacket_message(int id, const std::string& text);
Bytes TestPacket_disconnect(const std::string& reason);
Bytes TestPacket_userType(int type);

// gzip of raw bytes.
Bytes TestPacket_gzip(const Bytes& raw);
// The inflated form of a level: 4-byte big-endian count, then the blocks.
Bytes TestPacket_levelBytes(const Bytes& blocks, uint32_t count);
// A whole transfer: initialize, the gzip data in chunks of chunkSize (at most
// 1024) with rising percentages, finalize with the sizes.
Bytes TestPacket_levelTransfer(const Bytes& gzip, int xSize, int ySize, int zSize, int chunkSize = 1024);
// Blocks of a small recognisable level: stone up to y = depth/2 - 1 with a
// grass layer on top; x fastest, then z, then y.
Bytes TestPacket_flatBlocks(int xSize, int ySize, int zSize);

void TestPacket_append(Bytes* to, const Bytes& more);

// One packet the client sent.
struct ClientPacket {
    int id;
    Bytes bytes;
};
// Splits the client's stream into packets by the client's packet lengths
// (0: 131, 5: 9, 8: 10, 13: 66). Returns false on an id the client never
// sends or a packet cut short; *rest gets the bytes of an unfinished one.
bool TestPacket_parseClient(const Bytes& stream, std::vector<ClientPacket>* out, size_t* rest = nullptr);
int TestPacket_u16(const uint8_t* p);
// The text of a 64-byte field without trailing spaces.
std::string TestPacket_text(const uint8_t* field);
