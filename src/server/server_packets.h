// The packets the server sends, written with the client's own wire format
// (ids, lengths, big-endian integers, space-padded texts). Each writer fills
// out (at least packetLengths[id] bytes) and returns the packet's length.
#pragma once
#include <cstdint>

#include "net/packet.h"

// The id a player's own packets carry: the client reads it as itself.
enum { SERVER_SELF_ID = 255 };

int ServerPacket_identification(uint8_t* out, const char* name, const char* motd, int userType);
int ServerPacket_ping(uint8_t* out);
int ServerPacket_levelInitialize(uint8_t* out);
// count bytes of data (at most 1024; the rest of the field is zero).
int ServerPacket_levelData(uint8_t* out, const uint8_t* data, int count, int percent);
// xSize, ySize (vertical), zSize.
int ServerPacket_levelFinalize(uint8_t* out, int xSize, int ySize, int zSize);
int ServerPacket_setBlock(uint8_t* out, int x, int y, int z, int id);
// Positions in 1/32 block, angles in 256 steps a turn.
int ServerPacket_spawnPlayer(uint8_t* out, int id, const char* name, int x, int y, int z, int yaw, int pitch);
int ServerPacket_position(uint8_t* out, int id, int x, int y, int z, int yaw, int pitch);
int ServerPacket_moveRotate(uint8_t* out, int id, int dx, int dy, int dz, int yaw, int pitch);
int ServerPacket_move(uint8_t* out, int id, int dx, int dy, int dz);
int ServerPacket_rotate(uint8_t* out, int id, int yaw, int pitch);
int ServerPacket_despawnPlayer(uint8_t* out, int id);
int ServerPacket_message(uint8_t* out, int id, const char* text);
int ServerPacket_disconnect(uint8_t* out, const char* reason);
int ServerPacket_userType(uint8_t* out, int userType);
