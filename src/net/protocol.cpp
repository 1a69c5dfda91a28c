// What each packet from the server does: one handler per packet id.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entity/world_sim.h"
#include "net/level_transfer.h"
#include "net/network_client.h"
#include "world/level.h"

// Dispatches a server packet through a table indexed by its id byte; the handler reads fields at
// fixed offsets and applies them to the world, the remote players or the hooks. A level needs its
// packets in order: initialize empties the buffer, data packets append to it, and finalize
// inflates and installs the result. Player ids are read as signed bytes, so a negative one means
// the local player in spawn and position packets and the server in messages. Handlers get no
// length, so the whole packet must be in memory before dispatch.
typedef void (*PacketHandler)(NetworkClient* c, const uint8_t* p);

static void ignore(NetworkClient*, const uint8_t*) {}

static void identification(NetworkClient* c, const uint8_t* p)
{
    char name[PACKET_TEXT_LENGTH + 1], motd[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + IDENTIFICATION_NAME, name);
    Packet_readText(p + IDENTIFICATION_MOTD, motd);
    ProgressSink_setTitle(&c->hooks.progress, name);
    ProgressSink_setText(&c->hooks.progress, motd);
    if (c->world) c->world->player.userType = p[IDENTIFICATION_USER_TYPE];
}

static void levelInitialize(NetworkClient* c, const uint8_t*)
{
    // Only the length is reset; the buffer and its capacity are kept for reuse.
    c->levelLength = 0;
}

// Room for need bytes of compressed level, doubling; false past the cap.
static bool reserveLevel(NetworkClient* c, int64_t need)
{
    // Checked first, which also bounds the doubling below.
    if (need > NET_LEVEL_BUFFER_MAX) return false;
    if (c->levelBuffer && need <= c->levelCapacity) return true;
    int64_t capacity = c->levelCapacity > 0 ? c->levelCapacity : (int64_t)NET_LEVEL_BUFFER_START;
    while (capacity < need) capacity *= 2;
    // Doubling can step past the cap although need fits; the cut value still covers need, since
    // need was checked against the same cap.
    if (capacity > NET_LEVEL_BUFFER_MAX) capacity = NET_LEVEL_BUFFER_MAX;
    // The result goes through a temporary because a failed realloc returns null and leaves the old
    // block allocated, still owned by levelBuffer.
    uint8_t* grown = (uint8_t*)realloc(c->levelBuffer, (size_t)capacity);
    if (!grown) return false;
    c->levelBuffer = grown;
    c->levelCapacity = capacity;
    return true;
}

static void levelData(NetworkClient* c, const uint8_t* p)
{
    // The count says how much of the 1024-byte field is data; more than the
    // field holds is cut to it.
    int count = Packet_readU16(p + LEVEL_DATA_COUNT);
    if (count > LEVEL_CHUNK_BYTES) count = LEVEL_CHUNK_BYTES;
    // Must come before the copy, since growing may move the buffer. When no room can be made the
    // whole connection fails, as a skipped chunk would leave a hole in the compressed stream.
    if (!reserveLevel(c, c->levelLength + count)) {
        NetworkClient_fail(c);
        return;
    }
    memcpy(c->levelBuffer + c->levelLength, p + LEVEL_DATA_BYTES, (size_t)count);
    c->levelLength += count;
    ProgressSink_setPercent(&c->hooks.progress, p[LEVEL_DATA_PERCENT]);
}

// The new level replaces the old one: remote players go, the world brings the
// level in (the rules of a new game, the player respawned), then the game
// rebuilds around it.
static void install(NetworkClient* c, int width, int height, int depth, const uint8_t* blocks)
{
    // If the level is refused, the remote players stay listed and the hook does not run.
    if (!c->world || !Level_setDataFromNetwork(&c->world->level, width, height, depth, blocks)) return;
    NetworkClient_unlistAll(c);
    WorldSim_levelIn(c->world, WORLD_LEVEL_FROM_SERVER, nullptr);
    c->levelReceived = true;
    // Runs last, so the hook finds the world brought in and levelReceived set.
    if (c->hooks.levelInstalled) c->hooks.levelInstalled(c->hooks.context);
}

static void levelFinalize(NetworkClient* c, const uint8_t* p)
{
    // The second size is the vertical one: the level's depth.
    int xSize = Packet_readU16(p + LEVEL_FINALIZE_X), ySize = Packet_readU16(p + LEVEL_FINALIZE_Y), zSize = Packet_readU16(p + LEVEL_FINALIZE_Z);
    // Sizes are passed on as width, height, depth, so Z goes before Y: wire sizes 256, 64, 128 (X,
    // Y, Z) become width 256, height 128, depth 64.
    int64_t blocks = LevelTransfer_blockCount(xSize, zSize, ySize);
    if (blocks > 0 && c->levelBuffer) {
        uint8_t* data = LevelTransfer_inflate(c->levelBuffer, (size_t)c->levelLength, blocks);
        // The blocks start after the first four inflated bytes. The buffer is freed right after
        // install, so nothing may keep a pointer into it.
        if (data) install(c, xSize, zSize, ySize, data + 4);
        free(data);
    }
    // Done on failure too, so a later level cannot be appended to these bytes.
    c->levelLength = 0;
}

static void setBlock(NetworkClient* c, const uint8_t* p)
{
    if (!c->world) return;
    int x = Packet_readU16(p + SET_BLOCK_X), y = Packet_readU16(p + SET_BLOCK_Y), z = Packet_readU16(p + SET_BLOCK_Z);
    Level_setTileNotifyAll(&c->world->level, x, y, z, p[SET_BLOCK_BLOCK]);
    // Called after the level has been given the block, with the same coordinates.
    if (c->hooks.blockSet) c->hooks.blockSet(c->hooks.context, x, y, z, p[SET_BLOCK_BLOCK]);
}

static void placeLocal(NetworkClient* c, int x, int y, int z, uint8_t yaw, uint8_t pitch)
{
    if (!c->world) return;
    Entity* e = &c->world->player.e;
    // The local player is placed at once, without a move queue; 80 on the wire is 2.5 blocks.
    Entity_setPos(e, (float)x / 32.0f, (float)y / 32.0f, (float)z / 32.0f);
    e->yRot = Packet_localYaw(yaw);
    e->xRot = Packet_pitch(pitch);
}

// Remote players stand 22/32 block lower than the position sent.
enum { REMOTE_Y_OFFSET = 22 };

static void spawnPlayer(NetworkClient* c, const uint8_t* p)
{
    int id = Packet_readS8(p + SPAWN_PLAYER_ID);
    int x = Packet_readS16(p + SPAWN_PLAYER_X), y = Packet_readS16(p + SPAWN_PLAYER_Y), z = Packet_readS16(p + SPAWN_PLAYER_Z);
    if (id < 0) {
        // The spawn point is in whole blocks while placeLocal keeps the fraction: x = 1008 gives
        // spawn 31 but places the player at 31.5.
        if (c->world) Level_setSpawn(&c->world->level, x / 32, y / 32, z / 32, Packet_localYaw(p[SPAWN_PLAYER_YAW]));
        placeLocal(c, x, y, z, p[SPAWN_PLAYER_YAW], p[SPAWN_PLAYER_PITCH]);
        return;
    }
    char name[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + SPAWN_PLAYER_NAME, name);
    // The offset is taken off in 1/32 block units: a sent y of 2070 becomes 2048, which is 64
    // blocks.
    NetworkClient_spawnPlayer(c, id, name, x, y - REMOTE_Y_OFFSET, z, Packet_remoteYaw(p[SPAWN_PLAYER_YAW]), Packet_pitch(p[SPAWN_PLAYER_PITCH]));
}

static void position(NetworkClient* c, const uint8_t* p)
{
    int id = Packet_readS8(p + POSITION_ID);
    int x = Packet_readS16(p + POSITION_X), y = Packet_readS16(p + POSITION_Y), z = Packet_readS16(p + POSITION_Z);
    if (id < 0) {
        placeLocal(c, x, y, z, p[POSITION_YAW], p[POSITION_PITCH]);
        return;
    }
    // Null when there is no such listed player; the packet is then dropped.
    NetworkPlayer* np = NetworkClient_listedPlayer(c, id);
    if (np) NetworkPlayer_teleport(np, x, y - REMOTE_Y_OFFSET, z, Packet_remoteYaw(p[POSITION_YAW]), Packet_pitch(p[POSITION_PITCH]));
}

static void moveRotate(NetworkClient* c, const uint8_t* p)
{
    NetworkPlayer* np = NetworkClient_listedPlayer(c, Packet_readS8(p + MOVE_ROTATE_ID));
    // Steps are signed 1/32 blocks, so -128 is 4 blocks back. REMOTE_Y_OFFSET is not applied here:
    // the step adds to a last position that already has it.
    if (np)
        NetworkPlayer_moveRotate(np, Packet_readS8(p + MOVE_ROTATE_DX), Packet_readS8(p + MOVE_ROTATE_DY), Packet_readS8(p + MOVE_ROTATE_DZ),
                                 Packet_remoteYaw(p[MOVE_ROTATE_YAW]), Packet_pitch(p[MOVE_ROTATE_PITCH]));
}

static void move(NetworkClient* c, const uint8_t* p)
{
    NetworkPlayer* np = NetworkClient_listedPlayer(c, Packet_readS8(p + MOVE_ID));
    if (np) NetworkPlayer_move(np, Packet_readS8(p + MOVE_DX), Packet_readS8(p + MOVE_DY), Packet_readS8(p + MOVE_DZ));
}

static void rotate(NetworkClient* c, const uint8_t* p)
{
    NetworkPlayer* np = NetworkClient_listedPlayer(c, Packet_readS8(p + ROTATE_ID));
    if (np) NetworkPlayer_rotate(np, Packet_remoteYaw(p[ROTATE_YAW]), Packet_pitch(p[ROTATE_PITCH]));
}

static void despawnPlayer(NetworkClient* c, const uint8_t* p)
{
    NetworkClient_despawnPlayer(c, Packet_readS8(p + DESPAWN_PLAYER_ID));
}

static void message(NetworkClient* c, const uint8_t* p)
{
    char text[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + MESSAGE_TEXT, text);
    // Large enough for "&e", 64 characters and the terminator, 67 bytes in all.
    char line[72];
    // Lines from the server itself are yellow.
    if (Packet_readS8(p + MESSAGE_PLAYER_ID) < 0) snprintf(line, sizeof line, "&e%s", text);
    else snprintf(line, sizeof line, "%s", text);
    if (c->hooks.addChatLine) c->hooks.addChatLine(c->hooks.context, line);
}

static void disconnect(NetworkClient* c, const uint8_t* p)
{
    char reason[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + DISCONNECT_REASON, reason);
    // The reason is already copied out of the packet, so the message does not depend on packet
    // memory once the connection is closed.
    NetworkClient_close(c);
    if (c->hooks.showError) c->hooks.showError(c->hooks.context, "Connection lost", reason);
}

static void userType(NetworkClient* c, const uint8_t* p)
{
    if (c->world) c->world->player.userType = p[USER_TYPE_VALUE];
}

// Entries must stay in PacketId order. Ids that need no action get ignore rather than null,
// because the dispatcher calls the entry without checking it.
static const PacketHandler handlers[PACKET_ID_COUNT] = {
    identification,   // 0
    ignore,           // 1 ping
    levelInitialize,  // 2
    levelData,        // 3
    levelFinalize,    // 4
    ignore,           // 5 the client's own set-block
    setBlock,         // 6
    spawnPlayer,      // 7
    position,         // 8
    moveRotate,       // 9
    move,             // 10
    rotate,           // 11
    despawnPlayer,    // 12
    message,          // 13
    disconnect,       // 14
    userType,         // 15
};

void NetworkClient_handlePacket(NetworkClient* c, const uint8_t* packet)
{
    // Ids of 16 and up would index past the table; they are passed over without an error.
    if (packet[0] < PACKET_ID_COUNT) handlers[packet[0]](c, packet);
}
