// One client's session: the bounded send queue, the packets a player sends and
// what each does, joining with the level transfer and the spawn, and leaving.
#include "server/server_session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/clock.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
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

void Session_refuseSocket(Server* s, int socket, const char* peer, const char* reason)
{
    logLine(s, "%s refused (%s)", peer, reason);
    uint8_t p[PACKET_MAX_LENGTH];
    int n = ServerPacket_disconnect(p, reason);
    if (TcpSocket_send(socket, p, n) != n || s->refused.size() >= SERVER_REFUSED_KEPT) {
        TcpSocket_close(socket);
        return;
    }
    TcpSocket_shutdownSend(socket);
    s->refused.push_back(Server::Refused{socket, Clock_millis() + SERVER_LINGER_MILLIS});
}

void Session_sendAway(Server* s, ServerClient* c, const char* reason)
{
    if (c->state != CLIENT_IDENTIFYING || c->socket < 0 || c->sendCount > 0) {
        Session_disconnect(s, c, reason);
        return;
    }
    int socket = c->socket;
    c->socket = TCP_INVALID;
    Session_refuseSocket(s, socket, c->peer, reason);
    Session_free(c);
}

void Session_drop(Server* s, ServerClient* c, const char* reason)
{
    if (c->state == CLIENT_FREE || c->state == CLIENT_CLOSING) return;
    markClosing(s, c, reason, true, false);
}

void Session_free(ServerClient* c)
{
    // The queues go with the connection: a slot that was used once holds no memory.
    free(c->sendQueue);
    free(c->deferred);
    c->sendQueue = c->deferred = nullptr;
    TcpSocket_close(c->socket);
    c->socket = TCP_INVALID;
    c->snapshot.reset();
    c->streamed = 0;
    c->sendStart = c->sendCount = c->deferredCount = 0;
    c->receiveCount = 0;
    c->state = CLIENT_FREE;
    c->id = -1;
    c->spawned = false;
    c->name[0] = 0;
}

// --- joining ---

// Printable ASCII across the whole field: 1 to 16 characters, then only the
// padding spaces (a NUL or any other byte inside is refused, not cut at).
static bool validName(const uint8_t* field)
{
    int n = PACKET_TEXT_LENGTH;
    while (n > 0 && field[n - 1] == ' ') n--;
    if (n < 1 || n > SERVER_NAME_MAX) return false;
    for (int i = 0; i < n; i++)
        if (field[i] < 0x20 || field[i] > 0x7E) return false;
    return true;
}

// The name as the game shows it: every "&" and the character after it gone.
static void displayedName(const char* name, char* out)
{
    for (; *name; name++) {
        if (*name == '&') {
            if (!*++name) break;
            continue;
        }
        *out++ = *name;
    }
    *out = 0;
}

// A player's id and name are its own until the others were told it left.
static bool holdsId(const ServerClient* c)
{
    return c->id >= 0 && (c->state != CLIENT_CLOSING || c->spawned);
}

// Names are unique as players see them: colour codes and case aside.
static bool nameTaken(const Server* s, const char* name)
{
    char shown[SERVER_NAME_MAX + 1], other[SERVER_NAME_MAX + 1];
    displayedName(name, shown);
    for (const ServerClient* c : s->clients) {
        if (!holdsId(c)) continue;
        displayedName(c->name, other);
        if (strcasecmp(shown, other) == 0) return true;
    }
    return false;
}

static int freeId(const Server* s)
{
    for (int id = 0; id < s->options.maxPlayers; id++) {
        bool used = false;
        for (const ServerClient* c : s->clients) used = used || (holdsId(c) && c->id == id);
        if (!used) return id;
    }
    return -1;
}

static void identification(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_IDENTIFYING) return;  // a second one changes nothing
    if (p[IDENTIFICATION_VERSION] != PROTOCOL_VERSION) {
        Session_sendAway(s, c, "Wrong protocol version");
        return;
    }
    char name[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + IDENTIFICATION_NAME, name);
    char shown[PACKET_TEXT_LENGTH + 1];
    displayedName(name, shown);
    if (!validName(p + IDENTIFICATION_NAME) || !shown[0]) {
        Session_sendAway(s, c, "Invalid name");
        return;
    }
    if (nameTaken(s, name)) {
        Session_sendAway(s, c, "Name already in use");
        return;
    }
    int id = freeId(s);
    if (id < 0) {
        Session_sendAway(s, c, "The server is full!");
        return;
    }
    if (!c->deferred) c->deferred = (uint8_t*)malloc(SERVER_DEFER_CAPACITY);
    c->snapshot.reset();
    c->streamed = 0;
    if (!c->deferred) {
        Session_disconnect(s, c, "Out of memory");
        return;
    }
    c->id = id;
    snprintf(c->name, sizeof c->name, "%.16s", name);
    const Level* level = &s->world->level;
    c->x = c->sentX = level->xSpawn * 32 + 16;
    c->y = c->sentY = level->ySpawn * 32 + SERVER_SPAWN_EYE_UNITS;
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
    c->snapshot.reset();
    c->state = CLIENT_PLAYING;
    queueNow(s, c, p, ServerPacket_spawnPlayer(p, SERVER_SELF_ID, c->name, c->x, c->y, c->z, c->yaw, c->pitch));
    for (ServerClient* o : s->clients) {
        if (o == c || o->state != CLIENT_PLAYING) continue;
        queueNow(s, c, p,
                 ServerPacket_spawnPlayer(p, o->id, o->name, o->sentX, o->sentY + SERVER_RELAY_Y_RAISE, o->sentZ,
                                          o->sentYaw, o->sentPitch));
    }
    // The blocks that changed while the level was on its way.
    if (c->deferredCount > 0 && c->state == CLIENT_PLAYING) queueNow(s, c, c->deferred, c->deferredCount);
    c->deferredCount = 0;
    if (c->state != CLIENT_PLAYING) return;
    c->spawned = true;
    Session_broadcast(
        s, p, ServerPacket_spawnPlayer(p, c->id, c->name, c->x, c->y + SERVER_RELAY_Y_RAISE, c->z, c->yaw, c->pitch),
        c);
    char text[96];
    snprintf(text, sizeof text, "%s joined the game", c->name);
    Session_announce(s, text);
}

// Players waiting for the level get the newest copy when the level has not
// changed since it was taken; otherwise a new copy is taken as soon as the
// compressor is free, for all of them at once. What changed before the copy
// is in it, so their held-back changes start again from there.
static void provideSnapshots(Server* s)
{
    bool waiting = false;
    for (ServerClient* c : s->clients) waiting = waiting || (c->state == CLIENT_LOADING && !c->snapshot);
    if (!waiting) return;
    if (!s->snapshot || s->snapshot->version != s->levelVersion) {
        std::shared_ptr<LevelSnapshot> made = LevelCompressor_start(&s->compressor, &s->world->level, s->levelVersion);
        if (!made) return;  // the compressor is busy with an older copy
        s->snapshot = made;
        s->snapshotsMade++;
    }
    for (ServerClient* c : s->clients) {
        if (c->state != CLIENT_LOADING || c->snapshot) continue;
        c->snapshot = s->snapshot;
        c->streamed = 0;
        c->deferredCount = 0;
    }
}

// Queues up to chunks pieces of the client's level; true when it has all gone.
static bool streamTo(Server* s, ServerClient* c, int* budget)
{
    const std::vector<uint8_t>& data = c->snapshot->data;
    uint8_t p[PACKET_MAX_LENGTH];
    int size = (int)data.size();
    for (int i = 0; i < SERVER_LEVEL_CHUNKS_PER_TICK && *budget > 0 && c->streamed < size; i++) {
        // A chunk and the finalize with the spawns after it must fit.
        if (c->sendCount + 4 * PACKET_MAX_LENGTH > SERVER_SEND_CAPACITY) return false;
        int n = size - c->streamed < LEVEL_CHUNK_BYTES ? size - c->streamed : (int)LEVEL_CHUNK_BYTES;
        int percent = (int)((int64_t)(c->streamed + n) * 100 / size);
        if (!queueNow(s, c, p, ServerPacket_levelData(p, data.data() + c->streamed, n, percent))) return false;
        c->streamed += n;
        (*budget)--;
    }
    return c->streamed >= size;
}

void Session_streamLevels(Server* s)
{
    provideSnapshots(s);
    int budget = SERVER_LEVEL_CHUNKS_PER_TICK_ALL;
    // Starting one further each tick: under a tight budget nobody waits behind the same few.
    size_t count = s->clients.size();
    for (size_t k = 0; k < count && budget > 0; k++) {
        ServerClient* c = s->clients[(k + (size_t)s->tickCount) % count];
        if (c->state != CLIENT_LOADING || !c->snapshot || !c->snapshot->ready.load(std::memory_order_acquire))
            continue;
        if (c->snapshot->failed) {
            Session_disconnect(s, c, "Level compression failed");
            continue;
        }
        if (streamTo(s, c, &budget)) spawn(s, c);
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

// A block placed (mode 1) or destroyed (mode 0). A destroy takes whatever
// block id it carries (the game sends the hotbar's, which may be empty); a
// placement takes only blocks a player can select, and only into air or a
// liquid, as the game itself places. Base rock and liquids are never removed
// by a player. A refused edit is not broadcast: its sender alone is sent the
// real block, to put its own copy right.
static void setBlock(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_PLAYING) return;
    Level* level = &s->world->level;
    int x = Packet_readU16(p + SET_BLOCK_CLIENT_X), y = Packet_readU16(p + SET_BLOCK_CLIENT_Y),
        z = Packet_readU16(p + SET_BLOCK_CLIENT_Z);
    int mode = p[SET_BLOCK_CLIENT_MODE], id = p[SET_BLOCK_CLIENT_BLOCK];
    // Outside the level there is no block to put right.
    if (x >= level->width || y >= level->depth || z >= level->height) return;
    int current = Level_getTile(level, x, y, z);
    bool ok;
    if (mode == 0) ok = current != BLOCK_BASE_ROCK && !isLiquid(current);
    else if (mode == 1) ok = selectable(id) && (current == BLOCK_AIR || isLiquid(current));
    else ok = false;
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
    c->x = Packet_readS16(p + POSITION_X);
    c->y = Packet_readS16(p + POSITION_Y);
    c->z = Packet_readS16(p + POSITION_Z);
    c->yaw = p[POSITION_YAW];
    c->pitch = p[POSITION_PITCH];
}

static void message(Server* s, ServerClient* c, const uint8_t* p)
{
    if (c->state != CLIENT_PLAYING) return;
    char text[PACKET_TEXT_LENGTH + 1];
    Packet_readText(p + MESSAGE_TEXT, text);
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
            Session_sendAway(s, c, reason);  // as a disconnect once identified
            break;
        }
        int length = packetLengths[id];
        if (c->receiveCount - pos < length) break;
        if (handlers[id]) handlers[id](s, c, c->receive + pos);
        pos += length;
    }
    // What follows a goodbye is not looked at (a freed slot holds nothing).
    if (c->state == CLIENT_CLOSING || c->state == CLIENT_FREE) pos = c->receiveCount;
    memmove(c->receive, c->receive + pos, (size_t)(c->receiveCount - pos));
    c->receiveCount -= pos;
}
