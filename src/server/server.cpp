// The server's life: opening the port and the level file, the poll loop and
// the 20-per-second tick, broadcasting movements and changed blocks, pings,
// time-outs, saving, and closing.
#include "server/server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entity/entity_tables.h"
#include "entity/player.h"
#include "persist/level_file.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/signals.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "server/server_packets.h"
#include "server/server_session.h"
#include "world/block.h"

ServerOptions ServerOptions_defaults()
{
    ServerOptions o{};
    o.port = SERVER_DEFAULT_PORT;
    snprintf(o.levelPath, sizeof o.levelPath, "%s", "server-level.dat");
    snprintf(o.name, sizeof o.name, "%s", "Stonewick server");
    snprintf(o.motd, sizeof o.motd, "%s", "Welcome to a shared Stonewick world");
    o.maxPlayers = SERVER_DEFAULT_MAX_PLAYERS;
    o.width = 256;
    o.height = 256;
    o.depth = 64;
    return o;
}

// --- changed blocks ---

// Every block change of the level, whatever made it, is noted once per tick.
static void tileChanged(void* context, int x, int y, int z)
{
    Server* s = (Server*)context;
    s->levelVersion++;
    const Level* l = &s->world->level;
    int32_t i = (y * l->height + z) * l->width + x;
    uint8_t bit = (uint8_t)(1u << (i & 7));
    if (s->changeMarks[(size_t)i >> 3] & bit) return;
    s->changeMarks[(size_t)i >> 3] |= bit;
    s->changes.push_back(i);
}

static void broadcastChanges(Server* s)
{
    const Level* l = &s->world->level;
    for (int32_t i : s->changes) {
        s->changeMarks[(size_t)i >> 3] = 0;
        int x = i % l->width, z = (i / l->width) % l->height, y = i / (l->width * l->height);
        Session_broadcastChange(s, x, y, z, l->blocks[i]);
    }
    s->changes.clear();
}

// --- opening and closing ---

static void attachLevel(Server* s)
{
    Level* l = &s->world->level;
    l->networkMode = 0;
    l->creativeMode = 0;
    l->growTrees = 1;
    s->changeListener = LevelListener{s, tileChanged, nullptr, nullptr};
    l->renderer = &s->changeListener;
    s->changeMarks.assign(((size_t)l->width * l->height * l->depth + 7) / 8, 0);
    s->changes.clear();
    s->changes.reserve(4096);
}

static void initCommon(Server* s, const ServerOptions* options)
{
    s->options = *options;
    if (s->options.maxPlayers < 1) s->options.maxPlayers = 1;
    if (s->options.maxPlayers > SERVER_MAX_PLAYERS) s->options.maxPlayers = SERVER_MAX_PLAYERS;
    s->listener = TCP_INVALID;
    s->world = new WorldSim{};
    WorldSim_init(s->world, nullptr);
    s->clients.clear();
    for (int i = 0; i < s->options.maxPlayers + SERVER_UNIDENTIFIED_QUOTA + SERVER_SPARE_CONNECTIONS; i++) {
        ServerClient* c = new ServerClient{};
        c->socket = TCP_INVALID;
        c->id = -1;
        s->clients.push_back(c);
    }
    s->levelVersion = 0;
    s->snapshot.reset();
    s->snapshotsMade = 0;
    s->refused.clear();
    s->tickCount = 0;
    s->nextSaveMillis = Clock_millis() + SERVER_SAVE_MILLIS;
    s->bytesSent = 0;
}

// The level is in: the file's player is kept so that saving writes it back; a
// level without one gets a player at the spawn.
static void levelIn(Server* s)
{
    WorldSim_levelIn(s->world, WORLD_LEVEL_LOADED, nullptr);
}

void Server_openWith(Server* s, const ServerOptions* options, Level* level)
{
    BlockTypes_init();
    initCommon(s, options);
    Level_destroy(&s->world->level);
    s->world->level = *level;
    *level = Level{};
    levelIn(s);
    attachLevel(s);
}

static bool loadLevel(Server* s, char* error, size_t errorSize)
{
    const char* path = s->options.levelPath;
    FILE* f = File_open(path, "rb");
    if (!f && errno != ENOENT) {
        snprintf(error, errorSize, "cannot read level file %s: %s", path, strerror(errno));
        return false;
    }
    Level_init(&s->world->level, 1, 1, 1);
    if (f) {
        fclose(f);
        LevelGraph graph;
        if (!LevelFile_load(&s->world->level, path, &graph)) {
            snprintf(error, errorSize, "cannot read level file %s: %s", path, LevelFile_lastError());
            return false;
        }
        Level_calcLightDepths(&s->world->level, 0, 0, s->world->level.width, s->world->level.height);
        if (s->world->level.xSpawn == 0 && s->world->level.ySpawn == 0 && s->world->level.zSpawn == 0)
            Level_findSpawn(&s->world->level);
        levelIn(s);
        SaveContext ctx = SaveContext_of(s->world);
        LevelFile_restoreEntities(&ctx, &graph);
        return true;
    }
    LevelGenConfig config = LevelGenConfig_defaults();
    snprintf(config.creator, sizeof config.creator, "%s", "stonewick-server");
    config.fixedSeed = s->options.fixedSeed;
    config.seed = s->options.seed;
    Level_generateNew(&s->world->level, s->options.width, s->options.height, s->options.depth, &config);
    levelIn(s);
    if (!Server_save(s)) {
        snprintf(error, errorSize, "cannot write level file %s: %s", path, LevelFile_lastError());
        return false;
    }
    return true;
}

// Everything but the level file: clients, sockets, the level, the stand-ins.
static void freeAll(Server* s)
{
    for (ServerClient* c : s->clients) {
        Session_free(c);
        delete c;
    }
    s->clients.clear();
    LevelCompressor_stop(&s->compressor);
    s->snapshot.reset();
    for (Server::Refused& r : s->refused) TcpSocket_close(r.socket);
    s->refused.clear();
    TcpSocket_close(s->listener);
    s->listener = TCP_INVALID;
    s->world->level.renderer = nullptr;
    WorldSim_destroy(s->world);
    delete s->world;
    s->world = nullptr;
}

bool Server_open(Server* s, const ServerOptions* options, char* error, size_t errorSize)
{
    BlockTypes_init();
    initCommon(s, options);
    // Before the port opens: a stop asked for from then on is an orderly one.
    Platform_installQuitSignals();
    // The port first: a server that cannot listen must not touch the level file.
    s->listener = TcpListener_open(s->options.port);
    if (s->listener < 0) {
        if (s->listener == TCP_LISTEN_IN_USE) snprintf(error, errorSize, "port %d is already in use", s->options.port);
        else snprintf(error, errorSize, "cannot listen on port %d", s->options.port);
        s->listener = TCP_INVALID;
        freeAll(s);
        return false;
    }
    if (!loadLevel(s, error, errorSize)) {
        freeAll(s);
        return false;
    }
    // The finalize packet carries 16-bit sizes and the client installs at most so many blocks.
    const Level* l = &s->world->level;
    if (l->width > 65535 || l->height > 65535 || l->depth > 65535 ||
        (int64_t)l->width * l->height * l->depth > LEVEL_MAX_NETWORK_BLOCKS) {
        snprintf(error, errorSize, "the level in %s is too large to send (%d x %d x %d)", s->options.levelPath,
                 l->width, l->height, l->depth);
        freeAll(s);
        return false;
    }
    if (s->options.port == 0) s->options.port = TcpListener_port(s->listener);
    attachLevel(s);
    return true;
}

bool Server_save(Server* s)
{
    if (!s->options.levelPath[0]) return true;
    BackgroundSave_wait(&s->backgroundSave);
    char message[256];
    BackgroundSave_poll(&s->backgroundSave, message, sizeof message);
    SaveContext ctx = SaveContext_of(s->world);
    return LevelFile_save(&ctx, s->options.levelPath);
}

static void reap(Server* s);

bool Server_close(Server* s)
{
    for (ServerClient* c : s->clients) Session_disconnect(s, c, "Server stopped");
    // The goodbyes get a moment to leave.
    int64_t until = Clock_millis() + SERVER_LINGER_MILLIS;
    for (;;) {
        reap(s);
        bool open = false;
        for (ServerClient* c : s->clients) open = open || c->state != CLIENT_FREE;
        if (!open || Clock_millis() >= until) break;
        Server_service(s, 10);
    }
    s->world->level.renderer = nullptr;
    bool saved = Server_save(s);
    if (!saved) fprintf(stderr, "stonewick-server: the level was not saved: %s\n", LevelFile_lastError());
    freeAll(s);
    return saved;
}

// --- connections ---

static int unidentifiedCount(const Server* s)
{
    int n = 0;
    for (const ServerClient* c : s->clients) n += c->state == CLIENT_IDENTIFYING;
    return n;
}

// The address part of "address:port".
static size_t addressLength(const char* peer)
{
    const char* colon = strrchr(peer, ':');
    return colon ? (size_t)(colon - peer) : strlen(peer);
}

static bool sameAddress(const char* a, const char* b)
{
    size_t n = addressLength(a);
    return n == addressLength(b) && strncmp(a, b, n) == 0;
}

// The unidentified connection to send away first, or null: the oldest of the
// address that holds the most of them, so that a flood from one place makes
// room with its own connections before anyone else's.
static ServerClient* oldestUnidentified(const Server* s)
{
    ServerClient* pick = nullptr;
    int pickCount = 0;
    for (ServerClient* c : s->clients) {
        if (c->state != CLIENT_IDENTIFYING) continue;
        int count = 0;
        for (const ServerClient* o : s->clients) count += o->state == CLIENT_IDENTIFYING && sameAddress(c->peer, o->peer);
        if (!pick || count > pickCount || (count == pickCount && c->connectedMillis < pick->connectedMillis)) {
            pick = c;
            pickCount = count;
        }
    }
    return pick;
}

// Whether a new connection may be taken: the unidentified quota has room, or
// its oldest connection had its chance and may be sent away to make some.
static bool canAccept(const Server* s)
{
    if (unidentifiedCount(s) < SERVER_UNIDENTIFIED_QUOTA) return true;
    const ServerClient* oldest = oldestUnidentified(s);
    return oldest && Clock_millis() - oldest->connectedMillis >= SERVER_IDENTIFY_GRACE_MILLIS;
}

ServerClient* Server_addClient(Server* s, int socket, const char* peer)
{
    if (!canAccept(s)) return nullptr;
    if (unidentifiedCount(s) >= SERVER_UNIDENTIFIED_QUOTA)
        Session_sendAway(s, oldestUnidentified(s), "Took too long to identify");
    for (ServerClient* c : s->clients) {
        if (c->state != CLIENT_FREE) continue;
        Session_free(c);
        c->sendQueue = (uint8_t*)malloc(SERVER_SEND_CAPACITY);
        if (!c->sendQueue) return nullptr;
        c->state = CLIENT_IDENTIFYING;
        c->socket = socket;
        snprintf(c->peer, sizeof c->peer, "%s", peer ? peer : "?");
        c->connectedMillis = c->lastSendMillis = Clock_millis();
        c->closeNow = c->sentShutdown = c->peerClosed = false;
        return c;
    }
    return nullptr;
}

static void readClient(Server* s, ServerClient* c);

// While the unidentified quota is full, new connections wait in the kernel's
// backlog, which keeps what they send: a player's identification is read the
// moment it is accepted, and it leaves the quota at once.
static void acceptAll(Server* s)
{
    if (s->listener < 0) return;
    while (canAccept(s)) {
        char peer[48];
        int socket = TcpListener_accept(s->listener, peer, sizeof peer);
        if (socket < 0) return;
        // With its own queue bounded, the client's kernel buffer is bounded too.
        TcpSocket_setSendBuffer(socket, SERVER_SOCKET_SEND_BUFFER);
        ServerClient* c = Server_addClient(s, socket, peer);
        if (!c) Session_refuseSocket(s, socket, peer, "The server is full!");
        else readClient(s, c);
    }
}

// Refused connections close once the peer has, or their time is up.
static void readRefused(Server* s, size_t i)
{
    uint8_t scratch[4096];
    int n = TcpSocket_receive(s->refused[i].socket, scratch, sizeof scratch);
    if (n == TCP_CLOSED || n == TCP_ERROR) s->refused[i].deadline = 0;
}

static void reapRefused(Server* s)
{
    int64_t now = Clock_millis();
    size_t kept = 0;
    for (size_t i = 0; i < s->refused.size(); i++) {
        if (now >= s->refused[i].deadline) TcpSocket_close(s->refused[i].socket);
        else s->refused[kept++] = s->refused[i];
    }
    s->refused.resize(kept);
}

static void readClient(Server* s, ServerClient* c)
{
    if (c->socket < 0 || c->peerClosed) return;
    if (c->state == CLIENT_CLOSING) {
        // Read and forget until the peer closes: closing with unread bytes
        // would reset the connection and lose the goodbye.
        uint8_t scratch[4096];
        int n = TcpSocket_receive(c->socket, scratch, sizeof scratch);
        if (n == TCP_CLOSED || n == TCP_ERROR) c->peerClosed = true;
        return;
    }
    int room = SERVER_RECEIVE_CAPACITY - c->receiveCount;
    if (room <= 0) return;
    int n = TcpSocket_receive(c->socket, c->receive + c->receiveCount, room);
    if (n > 0) c->receiveCount += n;
    else if (n == TCP_CLOSED) c->peerClosed = true;
    else if (n == TCP_ERROR) Session_drop(s, c, "connection lost");
    // An identification is taken as soon as it is here, not at the next tick:
    // the connection then leaves the unidentified quota at once.
    if (c->state == CLIENT_IDENTIFYING && n > 0) Session_handlePackets(s, c);
}

// The first n bytes of the send queue have gone; an empty queue starts again at its front.
static void consumeQueued(ServerClient* c, int n)
{
    c->sendStart += n;
    c->sendCount -= n;
    if (c->sendCount == 0) c->sendStart = 0;
}

static void sendClient(Server* s, ServerClient* c)
{
    if (c->socket < 0 || c->state == CLIENT_FREE || (c->state == CLIENT_CLOSING && c->closeNow)) return;
    int64_t now = Clock_millis();
    if (c->sendCount == 0) {
        c->lastSendMillis = now;
        return;
    }
    int n = TcpSocket_send(c->socket, c->sendQueue + c->sendStart, c->sendCount);
    if (n == TCP_ERROR) {
        Session_drop(s, c, "connection lost");
        c->sendCount = 0;
        return;
    }
    if (n > 0) {
        consumeQueued(c, n);
        c->lastSendMillis = now;
        s->bytesSent += (uint64_t)n;
    }
}

// Closing clients leave: the others are told, then the connection goes once
// its last bytes are out and the peer closed (or the time is up).
static void reap(Server* s)
{
    for (bool told = true; told;) {
        told = false;
        for (ServerClient* c : s->clients) {
            if (c->state != CLIENT_CLOSING || !c->spawned) continue;
            c->spawned = false;
            told = true;
            uint8_t p[PACKET_MAX_LENGTH];
            Session_broadcast(s, p, ServerPacket_despawnPlayer(p, c->id), c);
            char text[96];
            snprintf(text, sizeof text, "%s left the game", c->name);
            Session_announce(s, text);
        }
    }
    int64_t now = Clock_millis();
    for (ServerClient* c : s->clients) {
        if (c->state != CLIENT_CLOSING) continue;
        bool late = now >= c->closeDeadline;
        if (c->closeNow || late || c->socket < 0) {
            Session_free(c);
        } else if (c->sendCount == 0) {
            if (!c->sentShutdown) TcpSocket_shutdownSend(c->socket);
            c->sentShutdown = true;
            if (c->peerClosed) Session_free(c);
        }
    }
}

void Server_service(Server* s, int timeoutMillis)
{
    // One scratch list, grown when more clients come: no allocation per wait.
    static thread_local std::vector<TcpWaitEntry> entries;
    static thread_local std::vector<ServerClient*> owners;
    entries.clear();
    owners.clear();
    if (s->listener >= 0) {
        entries.push_back(TcpWaitEntry{s->listener, canAccept(s), false, false, false});
        owners.push_back(nullptr);
    }
    size_t refusedFrom = entries.size();
    for (const Server::Refused& r : s->refused) entries.push_back(TcpWaitEntry{r.socket, true, false, false, false});
    size_t clientsFrom = entries.size();
    owners.resize(clientsFrom, nullptr);
    for (ServerClient* c : s->clients) {
        if (c->state == CLIENT_FREE || c->socket < 0) continue;
        bool read = !c->peerClosed && (c->state == CLIENT_CLOSING || c->receiveCount < SERVER_RECEIVE_CAPACITY);
        bool write = c->sendCount > 0 && !c->closeNow;
        entries.push_back(TcpWaitEntry{c->socket, read, write, false, false});
        owners.push_back(c);
    }
    if (entries.empty()) {
        Platform_sleepMillis(timeoutMillis);
        return;
    }
    if (TcpWait_any(entries.data(), (int)entries.size(), timeoutMillis) <= 0) return;
    for (size_t i = refusedFrom; i < clientsFrom; i++)
        if (entries[i].readable) readRefused(s, i - refusedFrom);
    reapRefused(s);
    for (size_t i = 0; i < entries.size(); i++) {
        if (i >= refusedFrom && i < clientsFrom) continue;
        ServerClient* c = owners[i];
        if (!c) {
            if (entries[i].readable) acceptAll(s);
            continue;
        }
        if (entries[i].readable && entries[i].wantRead) readClient(s, c);
        if (entries[i].writable && entries[i].wantWrite) sendClient(s, c);
    }
    reap(s);
}

// --- the tick ---

// Each moved player to the others: a relative update when the steps fit in a
// byte, else the absolute position.
static void broadcastMoves(Server* s)
{
    uint8_t p[PACKET_MAX_LENGTH];
    for (ServerClient* c : s->clients) {
        if (c->state != CLIENT_PLAYING) continue;
        int dx = c->x - c->sentX, dy = c->y - c->sentY, dz = c->z - c->sentZ;
        bool moved = dx || dy || dz;
        bool turned = c->yaw != c->sentYaw || c->pitch != c->sentPitch;
        if (!moved && !turned) continue;
        bool small = dx >= -128 && dx <= 127 && dy >= -128 && dy <= 127 && dz >= -128 && dz <= 127;
        int n;
        if (!small) n = ServerPacket_position(p, c->id, c->x, c->y + SERVER_RELAY_Y_RAISE, c->z, c->yaw, c->pitch);
        else if (moved && turned) n = ServerPacket_moveRotate(p, c->id, dx, dy, dz, c->yaw, c->pitch);
        else if (moved) n = ServerPacket_move(p, c->id, dx, dy, dz);
        else n = ServerPacket_rotate(p, c->id, c->yaw, c->pitch);
        c->sentX = c->x;
        c->sentY = c->y;
        c->sentZ = c->z;
        c->sentYaw = c->yaw;
        c->sentPitch = c->pitch;
        Session_broadcast(s, p, n, c);
    }
}

static void checkTimes(Server* s)
{
    int64_t now = Clock_millis();
    for (ServerClient* c : s->clients) {
        if (c->state == CLIENT_IDENTIFYING && now - c->connectedMillis > SERVER_IDENTIFY_MILLIS)
            Session_sendAway(s, c, "Took too long to identify");
        else if (c->socket >= 0 && c->state != CLIENT_FREE && c->state != CLIENT_CLOSING &&
                 now - c->lastSendMillis > SERVER_STALL_MILLIS)
            Session_drop(s, c, "too slow");
    }
}

static void saveNowAndThen(Server* s)
{
    char message[256];
    if (BackgroundSave_poll(&s->backgroundSave, message, sizeof message) && strcmp(message, "Level saved") != 0)
        fprintf(stderr, "stonewick-server: %s\n", message);
    int64_t now = Clock_millis();
    if (now < s->nextSaveMillis || !s->options.levelPath[0]) return;
    s->nextSaveMillis = now + SERVER_SAVE_MILLIS;
    SaveContext ctx = SaveContext_of(s->world);
    if (!BackgroundSave_start(&s->backgroundSave, &ctx, s->options.levelPath, message, sizeof message))
        fprintf(stderr, "stonewick-server: %s\n", message);
}

void Server_tick(Server* s)
{
    s->tickCount++;
    for (ServerClient* c : s->clients) {
        if (c->state == CLIENT_FREE || c->state == CLIENT_CLOSING) continue;
        readClient(s, c);
        Session_handlePackets(s, c);
        // A client that closed its end is gone once what it sent is handled.
        if (c->peerClosed && c->state != CLIENT_CLOSING &&
            (c->receiveCount == 0 || c->receiveCount < packetLengths[c->receive[0] % PACKET_ID_COUNT]))
            Session_drop(s, c, "quit");
    }
    Level_tick(&s->world->level);
    broadcastMoves(s);
    broadcastChanges(s);
    Session_streamLevels(s);
    if (s->tickCount % SERVER_PING_TICKS == 0) {
        uint8_t p[PACKET_MAX_LENGTH];
        int n = ServerPacket_ping(p);
        for (ServerClient* c : s->clients)
            if (c->state == CLIENT_LOADING || c->state == CLIENT_PLAYING) Session_queue(s, c, p, n);
    }
    for (ServerClient* c : s->clients) sendClient(s, c);
    checkTimes(s);
    reap(s);
    reapRefused(s);
    saveNowAndThen(s);
}

void Server_run(Server* s, bool (*stop)(void* context), void* context)
{
    Platform_installQuitSignals();
    const int64_t tickMillis = 1000 / SERVER_TICKS_PER_SECOND;
    int64_t next = Clock_millis();
    while (!Platform_quitRequested() && !(stop && stop(context))) {
        int64_t now = Clock_millis();
        if (now >= next) {
            Server_tick(s);
            next += tickMillis;
            // After a long stall the ticks are not caught up all at once.
            if (now - next > 1000) next = now + tickMillis;
        }
        int64_t wait = next - Clock_millis();
        Server_service(s, wait < 0 ? 0 : (int)wait);
    }
}

// --- for tests, fuzzing and benchmarks ---

void Server_receive(Server* s, ServerClient* c, const uint8_t* data, int count)
{
    while (count > 0 && c->state != CLIENT_FREE && c->state != CLIENT_CLOSING) {
        int room = SERVER_RECEIVE_CAPACITY - c->receiveCount;
        int n = count < room ? count : room;
        memcpy(c->receive + c->receiveCount, data, (size_t)n);
        c->receiveCount += n;
        data += n;
        count -= n;
        int before;
        do {
            before = c->receiveCount;
            Session_handlePackets(s, c);
        } while (c->receiveCount > 0 && c->receiveCount < before);
    }
}

int Server_takeQueued(ServerClient* c, uint8_t* out, int capacity)
{
    int n = c->sendCount < capacity ? c->sendCount : capacity;
    if (n > 0 && out) memcpy(out, c->sendQueue + c->sendStart, (size_t)n);
    consumeQueued(c, n);
    return n;
}

int Server_playerCount(const Server* s)
{
    int n = 0;
    for (const ServerClient* c : s->clients) n += c->state == CLIENT_LOADING || c->state == CLIENT_PLAYING;
    return n;
}
