// Writing the server's packets field by field.
#include "server/server_packets.h"

#include <cstring>

// Clears the packet's full fixed length before writing the id, so a field the caller leaves alone,
// or fills only in part, goes out as zeros and not as leftovers of the packet built earlier in a
// reused buffer. The id indexes packetLengths unchecked, so it must be a valid packet id.
static int begin(uint8_t* out, int id)
{
    memset(out, 0, (size_t)packetLengths[id]);
    out[0] = (uint8_t)id;
    return packetLengths[id];
}

// The name and motd are the server's own, taken from its options when a player joins. The version
// is the same constant that the joining client's packet is checked against.
int ServerPacket_identification(uint8_t* out, const char* name, const char* motd, int userType)
{
    int n = begin(out, PACKET_IDENTIFICATION);
    out[IDENTIFICATION_VERSION] = PROTOCOL_VERSION;
    Packet_writeText(out + IDENTIFICATION_NAME, name);
    Packet_writeText(out + IDENTIFICATION_MOTD, motd);
    out[IDENTIFICATION_USER_TYPE] = (uint8_t)userType;
    return n;
}

int ServerPacket_ping(uint8_t* out)
{
    return begin(out, PACKET_PING);
}

// Goes out right after the identification reply, ahead of the first level chunk.
int ServerPacket_levelInitialize(uint8_t* out)
{
    return begin(out, PACKET_LEVEL_INITIALIZE);
}

int ServerPacket_levelData(uint8_t* out, const uint8_t* data, int count, int percent)
{
    int n = begin(out, PACKET_LEVEL_DATA);
    // The clamp keeps the copy inside the fixed data field. A short last chunk leaves the rest of
    // the field zero from begin, and the count tells the two apart.
    if (count < 0) count = 0;
    if (count > LEVEL_CHUNK_BYTES) count = LEVEL_CHUNK_BYTES;
    Packet_writeU16(out + LEVEL_DATA_COUNT, count);
    memcpy(out + LEVEL_DATA_BYTES, data, (size_t)count);
    out[LEVEL_DATA_PERCENT] = (uint8_t)percent;
    return n;
}

// The vertical size is the middle one: spawn passes the level's width, depth and height in this
// order.
int ServerPacket_levelFinalize(uint8_t* out, int xSize, int ySize, int zSize)
{
    int n = begin(out, PACKET_LEVEL_FINALIZE);
    Packet_writeU16(out + LEVEL_FINALIZE_X, xSize);
    Packet_writeU16(out + LEVEL_FINALIZE_Y, ySize);
    Packet_writeU16(out + LEVEL_FINALIZE_Z, zSize);
    return n;
}

int ServerPacket_setBlock(uint8_t* out, int x, int y, int z, int id)
{
    int n = begin(out, PACKET_SET_BLOCK);
    Packet_writeU16(out + SET_BLOCK_X, x);
    Packet_writeU16(out + SET_BLOCK_Y, y);
    Packet_writeU16(out + SET_BLOCK_Z, z);
    out[SET_BLOCK_BLOCK] = (uint8_t)id;
    return n;
}

// The caller picks the id and height: SERVER_SELF_ID with the plain y for the player's own spawn,
// the real id with y raised by SERVER_RELAY_Y_RAISE for others.
int ServerPacket_spawnPlayer(uint8_t* out, int id, const char* name, int x, int y, int z, int yaw, int pitch)
{
    int n = begin(out, PACKET_SPAWN_PLAYER);
    out[SPAWN_PLAYER_ID] = (uint8_t)id;
    Packet_writeText(out + SPAWN_PLAYER_NAME, name);
    Packet_writeU16(out + SPAWN_PLAYER_X, x);
    Packet_writeU16(out + SPAWN_PLAYER_Y, y);
    Packet_writeU16(out + SPAWN_PLAYER_Z, z);
    out[SPAWN_PLAYER_YAW] = (uint8_t)yaw;
    out[SPAWN_PLAYER_PITCH] = (uint8_t)pitch;
    return n;
}

int ServerPacket_position(uint8_t* out, int id, int x, int y, int z, int yaw, int pitch)
{
    int n = begin(out, PACKET_POSITION);
    out[POSITION_ID] = (uint8_t)id;
    Packet_writeU16(out + POSITION_X, x);
    Packet_writeU16(out + POSITION_Y, y);
    Packet_writeU16(out + POSITION_Z, z);
    out[POSITION_YAW] = (uint8_t)yaw;
    out[POSITION_PITCH] = (uint8_t)pitch;
    return n;
}

int ServerPacket_moveRotate(uint8_t* out, int id, int dx, int dy, int dz, int yaw, int pitch)
{
    int n = begin(out, PACKET_MOVE_ROTATE);
    out[MOVE_ROTATE_ID] = (uint8_t)id;
    // Each delta must fit -128 to 127, just under 4 blocks at 1/32 block a unit. A step of -3 is
    // sent as 253, but 128 would wrap to -128, so a longer move needs ServerPacket_position.
    out[MOVE_ROTATE_DX] = (uint8_t)(int8_t)dx;
    out[MOVE_ROTATE_DY] = (uint8_t)(int8_t)dy;
    out[MOVE_ROTATE_DZ] = (uint8_t)(int8_t)dz;
    out[MOVE_ROTATE_YAW] = (uint8_t)yaw;
    out[MOVE_ROTATE_PITCH] = (uint8_t)pitch;
    return n;
}

int ServerPacket_move(uint8_t* out, int id, int dx, int dy, int dz)
{
    int n = begin(out, PACKET_MOVE);
    out[MOVE_ID] = (uint8_t)id;
    out[MOVE_DX] = (uint8_t)(int8_t)dx;
    out[MOVE_DY] = (uint8_t)(int8_t)dy;
    out[MOVE_DZ] = (uint8_t)(int8_t)dz;
    return n;
}

int ServerPacket_rotate(uint8_t* out, int id, int yaw, int pitch)
{
    int n = begin(out, PACKET_ROTATE);
    out[ROTATE_ID] = (uint8_t)id;
    out[ROTATE_YAW] = (uint8_t)yaw;
    out[ROTATE_PITCH] = (uint8_t)pitch;
    return n;
}

int ServerPacket_despawnPlayer(uint8_t* out, int id)
{
    int n = begin(out, PACKET_DESPAWN_PLAYER);
    out[DESPAWN_PLAYER_ID] = (uint8_t)id;
    return n;
}

// Chat carries the speaker's id, announcements SERVER_SELF_ID. The speaker's name is already part
// of the text.
int ServerPacket_message(uint8_t* out, int id, const char* text)
{
    int n = begin(out, PACKET_MESSAGE);
    out[MESSAGE_PLAYER_ID] = (uint8_t)id;
    Packet_writeText(out + MESSAGE_TEXT, text);
    return n;
}

// Needs only a buffer, so a connection refused without a client slot can be told the reason too.
int ServerPacket_disconnect(uint8_t* out, const char* reason)
{
    int n = begin(out, PACKET_DISCONNECT);
    Packet_writeText(out + DISCONNECT_REASON, reason);
    return n;
}

int ServerPacket_userType(uint8_t* out, int userType)
{
    int n = begin(out, PACKET_USER_TYPE);
    out[USER_TYPE_VALUE] = (uint8_t)userType;
    return n;
}
