// One client's session: the bounded send queue, the packets a player sends and
// what each does, joining with the level transfer and the spawn, and leaving.
#include "server/server_session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "server/level_stream.h"
#include "server/server_packets.h"
#include "world/block.h"

static void logLine(const Server* s, const char* fmt, const char* who, const char* what)
{
    if (s->options.quiet) return;
    fprintf(stderr, "stonewick-server: ");
    fprintf(stderr, fmt, who, what);
    fputc('\n', stderr);
}

// Marks the client gone; the others hear of it when the server reaps it.
static void markClosing(Server* s, ServerClient* c, const char* reason, bool closeNow, bool refused)
{
    if (c->id >= 0) logLine(s, "%s left (%s)", c->name, reason);
    else logLine(s, refused ? "%s refused (%s)" : "%s disconnected (%s)", c->peer, reason);
    c->state = CLIENT_CLOSING;
    c->closeNow = closeNow;
    c->closeDeadline = Clock_millis() + SERVER_LINGER_MILLIS;
}

static bool append(uint8_t* queue, int32_t* start, int32_t* count, int capacity, const uint8_t* p, int length)
{
    if (*count + length > capacity) return false;
    if (*start + *count + length > capacity) {
        memmove(queue, queue + *start, (size_t)*count);
        *start = 0;
    }
    memcpy(queue + *start + *count, p, (size_t)length);
    *count += length;
    return true;
}

static bool queueNow(Server* s, ServerClient* c, const uint8_t* packet, int length)
{
    if (!c->sendQueue) return false;
    if (append(c->sendQueue, &c->sendStart, &c->sendCount, SERVER_SEND_CAPACITY, packet, length)) return true;
    markClosing(s, c, "too slow", true, false);
    return false;
}

bool Session_queue(Server* s, ServerClient* c, const uint8_t* packet, int length)
{
    if (c->state == CLIENT_FREE || c->state == CLIENT_CLOSING) return false;
    return queueNow(s, c, packet, length);
}

// A changed block: a loading client gets it once its level is in.
static void queueChange(Server* s, ServerClient* c, const uint8_t* packet, int length)
{
    if (c->state == CLIENT_PLAYING) {
        queueNow(s, c, packet, length);
    } else if (c->state == CLIENT_LOADING && c->deferred) {
        int32_t start = 0;
        if (!append(c->deferred, &start, &c->deferredCount, SERVER_DEFER_CAPACITY, packet, length))
            markClosing(s, c, "too slow", true, false);
    }
}

void Session_broadcast(Server* s, const uint8_t* packet, int length, const ServerClient* except)
{
    for (ServerClient* c : s->clients)
        if (c != except && c->state == CLIENT_PLAYING) queueNow(s, c, packet, length);
}

void Session_broadcastChange(Server* s, int x, int y, int z, int id)
{
    uint8_t p[PACKET_MAX_LENGTH];
    int n = ServerPacket_setBlock(p, x, y, z, id);
    for (ServerClient* c : s->clients) queueChange(s, c, p, n);
}

void Session_announce(Server* s, const char* text)
{
    uint8_t p[PACKET_MAX_LENGTH];
    int n = ServerPacket_message(p, SERVER_SELF_ID, text);
    Session_broadcast(s, p, n, nullptr);
}

void Session_disconnect(Server* s, ServerClient* c, const char* reason)
{
    if (c->state == CLIENT_FREE || c->state == CLIENT_CLOSING) return;
    uint8_t p[PACKET_MAX_LENGTH];
    int n = ServerPacket_disconnect(p, reason);
    // A queue too full for the reason is a client too slow to read it.
    bool queued = c->sendQueue && append(c->sendQueue, &c->sendStart, &c->sendCount, SERVER_SEND_CAPACITY, p, n);
    markClosing(s, c, reason, !queued, true);
}

void Session_drop(Server* s, ServerClient* c, const char* reason)
{
    if (c->state == CLIENT_FREE || c->state == CLIENT_CLOSING) return;
    markClosing(s, c, reason, true, false);
}

void Session_release(ServerClient* c)
{
    Session_free(c);
    free(c->sendQueue);
    free(c->deferred);
    c->sendQueue = c->deferred = nullptr;
}

void Session_free(ServerClient* c)
{
    TcpSocket_close(c->socket);
    c->socket = TCP_INVALID;
    LevelStream_free(c->levelStream);
    c->levelStream = nullptr;
    c->sendStart = c->sendCount = c->deferredCount = 0;
    c->receiveCount = 0;
    c->state = CLIENT_FREE;
    c->id = -1;
    c->spawned = false;
    c->name[0] = 0;
}

// --- joining ---

// Printable ASCII, 1 to 16 characters.
static bool validName(const char* name)
{
    size_t n = strlen(name);
    if (n < 1 || n > SERVER_NAME_MAX) return false;
    for (size_t i = 0; i < n; i++)
        if (name[i] < 0x20 || name[i] > 0x7E) return false;
    return true;
}

static bool nameTaken(const Server* s, const char* name)
{
    for (const ServerClient* c : s->clients)
        if (c->id >= 0 && strcasecmp(c->name, name) == 0) return true;
    return false;
}

static int freeId(const Server* s)
{
    for (int id = 0; id < s->options.maxPlayers; id++) {
        bool used = false;
        for (const ServerClient* c : s->clients) used = used || c->id == id;
        if (!used) return id;
    }
    return -1;
}

static void identification(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_IDENTIFYING) return;  // a second one changes nothing
    if (p[1] != PROTOCOL_VERSION) {
        Session_disconnect(s, c, "Wrong protocol version");
        return;
    }
    char name[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + 2, name);
    if (!validName(name)) {
        Session_disconnect(s, c, "Invalid name");
        return;
    }
    if (nameTaken(s, name)) {
        Session_disconnect(s, c, "Name already in use");
        return;
    }
    int id = freeId(s);
    if (id < 0) {
        Session_disconnect(s, c, "The server is full!");
        return;
    }
    if (!c->deferred) c->deferred = (uint8_t*)malloc(SERVER_DEFER_CAPACITY);
    c->levelStream = LevelStream_start(&s->world->level);
    if (!c->deferred || !c->levelStream) {
        Session_disconnect(s, c, "Out of memory");
        return;
    }
    c->id = id;
    snprintf(c->name, sizeof c->name, "%s", name);
    const Level* level = &s->world->level;
    c->x = c->sentX = level->xSpawn * 32 + 16;
    c->y = c->sentY = level->ySpawn * 32;
    c->z = c->sentZ = level->zSpawn * 32 + 16;
    c->yaw = c->sentYaw = (uint8_t)(int)(level->rotSpawn * 256.0f / 360.0f);
    c->pitch = c->sentPitch = 0;
    c->state = CLIENT_LOADING;
    char line[96];
    snprintf(line, sizeof line, "player %d, %s", id, c->peer);
    logLine(s, "%s joined (%s)", c->name, line);

    uint8_t out[PACKET_MAX_LENGTH];
    queueNow(s, c, out, ServerPacket_identification(out, s->options.name, s->options.motd, 0));
    queueNow(s, c, out, ServerPacket_levelInitialize(out));
}

// The level is in: the player appears to itself and to the others, and they to it.
static void spawn(Server* s, ServerClient* c)
{
    uint8_t p[PACKET_MAX_LENGTH];
    const Level* level = &s->world->level;
    if (!queueNow(s, c, p, ServerPacket_levelFinalize(p, level->width, level->depth, level->height))) return;
    LevelStream_free(c->levelStream);
    c->levelStream = nullptr;
    c->state = CLIENT_PLAYING;
    queueNow(s, c, p, ServerPacket_spawnPlayer(p, SERVER_SELF_ID, c->name, c->x, c->y, c->z, c->yaw, c->pitch));
    for (ServerClient* o : s->clients) {
        if (o == c || o->state != CLIENT_PLAYING) continue;
        queueNow(s, c, p,
                 ServerPacket_spawnPlayer(p, o->id, o->name, o->sentX, o->sentY, o->sentZ, o->sentYaw, o->sentPitch));
    }
    // The blocks that changed while the level was on its way.
    if (c->deferredCount > 0 && c->state == CLIENT_PLAYING) queueNow(s, c, c->deferred, c->deferredCount);
    c->deferredCount = 0;
    if (c->state != CLIENT_PLAYING) return;
    c->spawned = true;
    Session_broadcast(s, p, ServerPacket_spawnPlayer(p, c->id, c->name, c->x, c->y, c->z, c->yaw, c->pitch), c);
    char text[96];
    snprintf(text, sizeof text, "%s joined the game", c->name);
    Session_announce(s, text);
}

void Session_streamLevel(Server* s, ServerClient* c)
{
    if (c->state != CLIENT_LOADING || !c->levelStream) return;
    uint8_t data[LEVEL_CHUNK_BYTES];
    uint8_t p[PACKET_MAX_LENGTH];
    for (int i = 0; i < SERVER_LEVEL_CHUNKS_PER_TICK; i++) {
        // A chunk and the finalize with the spawns after it must fit.
        if (c->sendCount + 4 * PACKET_MAX_LENGTH > SERVER_SEND_CAPACITY) return;
        int percent = 0;
        int n = LevelStream_next(c->levelStream, &s->world->level, data, &percent);
        if (n > 0) queueNow(s, c, p, ServerPacket_levelData(p, data, n, percent));
        if (LevelStream_done(c->levelStream)) {
            spawn(s, c);
            return;
        }
        if (n == 0) {
            Session_disconnect(s, c, "Level compression failed");
            return;
        }
    }
}

// --- what a player sends ---

static bool selectable(int id)
{
    for (int i = 0; i < SELECTABLE_BLOCK_COUNT; i++)
        if (selectableBlocks[i] == id) return true;
    return false;
}

static bool isLiquid(int id)
{
    const BlockType* t = Block_type(id);
    return t && t->liquidType != LIQUID_NONE;
}

// A block placed (mode 1) or destroyed (mode 0). Only blocks a player can
// select are taken; base rock and liquids are never placed or removed by a
// player. A refused edit is put right for its sender alone.
static void setBlock(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_PLAYING) return;
    Level* level = &s->world->level;
    int x = Packet_readU16(p + 1), y = Packet_readU16(p + 3), z = Packet_readU16(p + 5);
    int mode = p[7], id = p[8];
    if (x >= level->width || y >= level->depth || z >= level->height) return;
    int current = Level_getTile(level, x, y, z);
    bool ok = (mode == 0 || mode == 1) && selectable(id);
    if (ok && mode == 0) ok = current != BLOCK_BASE_ROCK && !isLiquid(current);
    if (!ok) {
        uint8_t out[PACKET_MAX_LENGTH];
        queueNow(s, c, out, ServerPacket_setBlock(out, x, y, z, current));
        return;
    }
    if (mode == 1) {
        if (Level_setTileNotifyAllOffline(level, x, y, z, id)) {
            const BlockType* t = Block_type(id);
            if (t && t->onPlacedByPlayer) t->onPlacedByPlayer(t, level, x, y, z);
        }
    } else {
        Level_setTileNotifyAllOffline(level, x, y, z, BLOCK_AIR);
    }
}

static void position(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_PLAYING) return;
    c->x = Packet_readS16(p + 2);
    c->y = Packet_readS16(p + 4);
    c->z = Packet_readS16(p + 6);
    c->yaw = p[8];
    c->pitch = p[9];
}

static void message(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_PLAYING) return;
    char text[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + 2, text);
    // The font has printable ASCII only.
    for (char* t = text; *t; t++)
        if (*t < 0x20 || *t > 0x7E) *t = '?';
    if (!text[0]) return;
    char line[(int)PACKET_TEXT_LENGTH + (int)SERVER_NAME_MAX + 8];
    snprintf(line, sizeof line, "%s: %s", c->name, text);
    uint8_t out[PACKET_MAX_LENGTH];
    Session_broadcast(s, out, ServerPacket_message(out, c->id, line), nullptr);
}

typedef void (*ClientPacketHandler)(Server* s, ServerClient* c, const uint8_t* p);

// The packets a player sends; the others are skipped by their length.
static const ClientPacketHandler handlers[PACKET_ID_COUNT] = {
    identification, nullptr, nullptr, nullptr, nullptr, setBlock, nullptr, nullptr,
    position,       nullptr, nullptr, nullptr, nullptr, message,  nullptr, nullptr,
};

void Session_handlePackets(Server* s, ServerClient* c)
{
    int pos = 0;
    for (int handled = 0; handled < SERVER_PACKETS_PER_TICK; handled++) {
        if (c->state == CLIENT_FREE || c->state == CLIENT_CLOSING) break;
        if (pos >= c->receiveCount) break;
        int id = c->receive[pos];
        if (id >= PACKET_ID_COUNT) {
            char reason[40];
            snprintf(reason, sizeof reason, "Unknown packet id %d", id);
            Session_disconnect(s, c, reason);
            break;
        }
        int length = packetLengths[id];
        if (c->receiveCount - pos < length) break;
        if (handlers[id]) handlers[id](s, c, c->receive + pos);
        pos += length;
    }
    if (c->state == CLIENT_CLOSING) pos = c->receiveCount;  // what follows is not looked at
    memmove(c->receive, c->receive + pos, (size_t)(c->receiveCount - pos));
    c->receiveCount -= pos;
}
