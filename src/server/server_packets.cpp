// Writing the server's packets field by field.
#include "server/server_packets.h"

#include <cstring>

static int begin(uint8_t* out, int id)
{
    memset(out, 0, (size_t)packetLengths[id]);
    out[0] = (uint8_t)id;
    return packetLengths[id];
}

int ServerPacket_identification(uint8_t* out, const char* name, const char* motd, int userType)
{
    int n = begin(out, PACKET_IDENTIFICATION);
    out[1] = PROTOCOL_VERSION;
    Packet_writeText(out + 2, name);
    Packet_writeText(out + 66, motd);
    out[130] = (uint8_t)userType;
    return n;
}

int ServerPacket_ping(uint8_t* out)
{
    return begin(out, PACKET_PING);
}

int ServerPacket_levelInitialize(uint8_t* out)
{
    return begin(out, PACKET_LEVEL_INITIALIZE);
}

int ServerPacket_levelData(uint8_t* out, const uint8_t* data, int count, int percent)
{
    int n = begin(out, PACKET_LEVEL_DATA);
    if (count < 0) count = 0;
    if (count > LEVEL_CHUNK_BYTES) count = LEVEL_CHUNK_BYTES;
    Packet_writeU16(out + 1, count);
    memcpy(out + 3, data, (size_t)count);
    out[1027] = (uint8_t)percent;
    return n;
}

int ServerPacket_levelFinalize(uint8_t* out, int xSize, int ySize, int zSize)
{
    int n = begin(out, PACKET_LEVEL_FINALIZE);
    Packet_writeU16(out + 1, xSize);
    Packet_writeU16(out + 3, ySize);
    Packet_writeU16(out + 5, zSize);
    return n;
}

int ServerPacket_setBlock(uint8_t* out, int x, int y, int z, int id)
{
    int n = begin(out, PACKET_SET_BLOCK);
    Packet_writeU16(out + 1, x);
    Packet_writeU16(out + 3, y);
    Packet_writeU16(out + 5, z);
    out[7] = (uint8_t)id;
    return n;
}

int ServerPacket_spawnPlayer(uint8_t* out, int id, const char* name, int x, int y, int z, int yaw, int pitch)
{
    int n = begin(out, PACKET_SPAWN_PLAYER);
    out[1] = (uint8_t)id;
    Packet_writeText(out + 2, name);
    Packet_writeU16(out + 66, x);
    Packet_writeU16(out + 68, y);
    Packet_writeU16(out + 70, z);
    out[72] = (uint8_t)yaw;
    out[73] = (uint8_t)pitch;
    return n;
}

int ServerPacket_position(uint8_t* out, int id, int x, int y, int z, int yaw, int pitch)
{
    int n = begin(out, PACKET_POSITION);
    out[1] = (uint8_t)id;
    Packet_writeU16(out + 2, x);
    Packet_writeU16(out + 4, y);
    Packet_writeU16(out + 6, z);
    out[8] = (uint8_t)yaw;
    out[9] = (uint8_t)pitch;
    return n;
}

int ServerPacket_moveRotate(uint8_t* out, int id, int dx, int dy, int dz, int yaw, int pitch)
{
    int n = begin(out, PACKET_MOVE_ROTATE);
    out[1] = (uint8_t)id;
    out[2] = (uint8_t)(int8_t)dx;
    out[3] = (uint8_t)(int8_t)dy;
    out[4] = (uint8_t)(int8_t)dz;
    out[5] = (uint8_t)yaw;
    out[6] = (uint8_t)pitch;
    return n;
}

int ServerPacket_move(uint8_t* out, int id, int dx, int dy, int dz)
{
    int n = begin(out, PACKET_MOVE);
    out[1] = (uint8_t)id;
    out[2] = (uint8_t)(int8_t)dx;
    out[3] = (uint8_t)(int8_t)dy;
    out[4] = (uint8_t)(int8_t)dz;
    return n;
}

int ServerPacket_rotate(uint8_t* out, int id, int yaw, int pitch)
{
    int n = begin(out, PACKET_ROTATE);
    out[1] = (uint8_t)id;
    out[2] = (uint8_t)yaw;
    out[3] = (uint8_t)pitch;
    return n;
}

int ServerPacket_despawnPlayer(uint8_t* out, int id)
{
    int n = begin(out, PACKET_DESPAWN_PLAYER);
    out[1] = (uint8_t)id;
    return n;
}

int ServerPacket_message(uint8_t* out, int id, const char* text)
{
    int n = begin(out, PACKET_MESSAGE);
    out[1] = (uint8_t)id;
    Packet_writeText(out + 2, text);
    return n;
}

int ServerPacket_disconnect(uint8_t* out, const char* reason)
{
    int n = begin(out, PACKET_DISCONNECT);
    Packet_writeText(out + 1, reason);
    return n;
}

int ServerPacket_userType(uint8_t* out, int userType)
{
    int n = begin(out, PACKET_USER_TYPE);
    out[1] = (uint8_t)userType;
    return n;
}
