// The wire format of the protocol: packet ids and their fixed lengths, big-endian
// integers, space-padded 64-byte texts and angle bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/packet_fields.h"

enum PacketId {
    PACKET_IDENTIFICATION = 0,
    PACKET_PING = 1,
    PACKET_LEVEL_INITIALIZE = 2,
    PACKET_LEVEL_DATA = 3,
    PACKET_LEVEL_FINALIZE = 4,
    PACKET_SET_BLOCK_CLIENT = 5,
    PACKET_SET_BLOCK = 6,
    PACKET_SPAWN_PLAYER = 7,
    PACKET_POSITION = 8,
    PACKET_MOVE_ROTATE = 9,
    PACKET_MOVE = 10,
    PACKET_ROTATE = 11,
    PACKET_DESPAWN_PLAYER = 12,
    PACKET_MESSAGE = 13,
    PACKET_DISCONNECT = 14,
    PACKET_USER_TYPE = 15,
    PACKET_ID_COUNT = 16,
};

enum {
    PROTOCOL_VERSION = 7,
    PACKET_TEXT_LENGTH = 64,
    PACKET_MAX_LENGTH = 1028,
    LEVEL_CHUNK_BYTES = 1024,   // the data field of a level data chunk
};

// Total length of each packet, id byte included, in both directions.
extern const int packetLengths[PACKET_ID_COUNT];

inline int Packet_readU16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
inline int Packet_readS16(const uint8_t* p) { return (int16_t)(uint16_t)((p[0] << 8) | p[1]); }
inline int Packet_readS8(const uint8_t* p) { return (int8_t)p[0]; }
// The low 16 bits of v, high byte first.
inline void Packet_writeU16(uint8_t* p, int32_t v)
{
    p[0] = (uint8_t)((uint32_t)v >> 8);
    p[1] = (uint8_t)v;
}

// A received text: the field without its trailing spaces, zero-terminated
// (out holds PACKET_TEXT_LENGTH + 1 bytes).
void Packet_readText(const uint8_t* field, char* out);
// A text to send: its first 64 characters, padded with spaces.
void Packet_writeText(uint8_t* field, const char* text);

// Angle bytes in degrees. Remote players' models face the other way, so their
// yaw is turned half round.
float Packet_pitch(uint8_t b);
float Packet_localYaw(uint8_t b);
float Packet_remoteYaw(uint8_t b);
