// The companion server: one level, ticked 20 times a second, shared with up to
// 127 players over the game's own protocol. One thread runs the ticks and
// services the sockets from a poll loop between them; a worker compresses the
// level for joining players.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/world_sim.h"
#include "persist/background_save.h"
#include "server/level_snapshot.h"
#include "world/level.h"

struct LevelStream;

enum {
    SERVER_DEFAULT_PORT = 25565,
    SERVER_DEFAULT_MAX_PLAYERS = 16,
    SERVER_MAX_PLAYERS = 127,  // ids 0..126; the client reads 255 as itself
    SERVER_TICKS_PER_SECOND = 20,
    SERVER_NAME_MAX = 16,
    SERVER_RECEIVE_CAPACITY = 4096,
    // What may wait for one client. A client that lets more pile up is too slow
    // and is dropped: the server's memory does not grow with it.
    SERVER_SEND_CAPACITY = 256 * 1024,
    // The kernel's send buffer for each client, fixed so that it does not grow
    // (by autotuning, up to megabytes) for a client that stopped reading. 64 KB
    // still fills a 100 Mbit/s link at 5 ms round trip; Linux books twice this.
    SERVER_SOCKET_SEND_BUFFER = 64 * 1024,
    // Block changes held back while a client still loads the level.
    SERVER_DEFER_CAPACITY = 64 * 1024,
    SERVER_PACKETS_PER_TICK = 100,
    SERVER_LEVEL_CHUNKS_PER_TICK = 128,  // to one client
    // Level chunks queued for everyone together in one tick: a join storm
    // costs the tick a bounded copy, whatever the number joining.
    SERVER_LEVEL_CHUNKS_PER_TICK_ALL = 4096,
    SERVER_PING_TICKS = 20,
    // A connection must identify within this. The game connects before it
    // opens its window and identifies on its first tick, which on a busy
    // machine comes many seconds later; floods are held off by the quota.
    SERVER_IDENTIFY_MILLIS = 30000,
    // Connections that have not identified yet have slots of their own, this
    // many: they never hold a player's. When all are taken, the oldest one
    // that has waited this long makes room for a new connection.
    SERVER_UNIDENTIFIED_QUOTA = 32,
    SERVER_IDENTIFY_GRACE_MILLIS = 5000,  // a game busy opening its window takes seconds
    // Connections refused before they had a slot, still told why.
    SERVER_REFUSED_KEPT = 256,
    SERVER_STALL_MILLIS = 30000,     // a queue the socket takes nothing of for this long
    SERVER_LINGER_MILLIS = 2000,     // a closing connection's last bytes get this long
    SERVER_SAVE_MILLIS = 5 * 60 * 1000,
    // Slots for connections on their way out, beyond the players and the
    // unidentified quota.
    SERVER_SPARE_CONNECTIONS = 8,
    // A player's position is its eye. The game lowers the positions it receives
    // of other players by 22/32 block and draws the body 1.62 below that, so
    // the server relays them 22 units higher: the body then stands on its feet.
    SERVER_RELAY_Y_RAISE = 22,
    // A player's own spawn: the eye 1.62 block (52 units) over the ground,
    // which lies one block below the level's spawn cell.
    SERVER_SPAWN_EYE_UNITS = 52 - 32,
};

struct ServerOptions {
    int port;
    char levelPath[256];
    char name[65];
    char motd[65];
    int maxPlayers;
    bool fixedSeed;
    int64_t seed;
    int width, height, depth;  // of a level generated when the file is absent
    bool quiet;                // no join and leave lines (tests, benchmarks)
};
// Port 25565, "server-level.dat", 16 players, a 256 x 256 x 64 level.
ServerOptions ServerOptions_defaults();

enum ClientState {
    CLIENT_FREE = 0,
    CLIENT_IDENTIFYING,  // connected, waiting for the player's identification
    CLIENT_LOADING,      // receiving the level
    CLIENT_PLAYING,      // spawned: sees and is seen by everyone
    CLIENT_CLOSING,      // sending its last bytes, then closed
};

struct ServerClient {
    int state;      // ClientState
    int socket;     // TCP_INVALID for a client the tests drive without one
    int id;         // player id once identified, else -1
    char peer[48];  // address:port
    char name[SERVER_NAME_MAX + 1];
    int64_t connectedMillis;
    int64_t lastSendMillis;  // last time the socket took bytes, or nothing waited
    int64_t closeDeadline;
    bool closeNow;      // closing without waiting for the queue (too slow, failed)
    bool sentShutdown;  // closing: the queue went out and the send side is shut
    bool spawned;       // the others were told of this player: they hear when it goes

    uint8_t receive[SERVER_RECEIVE_CAPACITY];
    int32_t receiveCount;
    bool peerClosed;

    uint8_t* sendQueue;  // SERVER_SEND_CAPACITY bytes, made with the slot's first connection
    int32_t sendStart, sendCount;
    uint8_t* deferred;  // SERVER_DEFER_CAPACITY bytes, used while loading
    int32_t deferredCount;
    std::shared_ptr<LevelSnapshot> snapshot;  // the level being sent, null while one is made
    int32_t streamed;                         // bytes of it queued

    // Position in 1/32 block and angle bytes: as reported, and as last told to the others.
    int32_t x, y, z;
    uint8_t yaw, pitch;
    int32_t sentX, sentY, sentZ;
    uint8_t sentYaw, sentPitch;
};

struct Server {
    ServerOptions options;
    int listener;
    // The level, and the file's player and entities kept so that saving writes
    // them back; only the level's block ticks run.
    WorldSim* world;
    LevelListener changeListener;
    std::vector<int32_t> changes;        // block indices changed since the last broadcast
    std::vector<uint8_t> changeMarks;    // one bit per block: already in changes
    // options.maxPlayers + SERVER_UNIDENTIFIED_QUOTA + SERVER_SPARE_CONNECTIONS
    std::vector<ServerClient*> clients;
    uint64_t levelVersion;                   // counts block changes
    std::shared_ptr<LevelSnapshot> snapshot;  // the newest level for joining players
    LevelCompressor compressor;
    int64_t snapshotsMade;
    // Refused connections: their reason went out, their end closes; read
    // until then so that closing does not reset it.
    struct Refused {
        int socket;
        int64_t deadline;
    };
    std::vector<Refused> refused;
    int64_t tickCount;
    int64_t nextSaveMillis;
    BackgroundSave backgroundSave;
    uint64_t bytesSent;
};

// Opens the server: listens on the port, then loads the level file, or
// generates and saves one when there is none. False with one line in error
// when the port is taken, the file exists but does not load (it is left as
// it is), or a new level cannot be written.
bool Server_open(Server* s, const ServerOptions* options, char* error, size_t errorSize);
// A server with a level the caller made and no listening socket (tests,
// fuzzing, benchmarks); takes the level's arrays. Clients come from
// Server_addClient.
void Server_openWith(Server* s, const ServerOptions* options, Level* level);
// Tells every player the server stops, gives their sockets a moment, saves
// the level (unless levelPath is empty) and frees everything. False when the
// save failed.
bool Server_close(Server* s);

// Runs ticks until SIGINT or SIGTERM (or stop() returns true, if given).
void Server_run(Server* s, bool (*stop)(void* context) = nullptr, void* context = nullptr);
// Waits at most timeoutMillis for socket activity and handles it: new
// connections, received bytes (kept for the next tick), queued bytes sent.
void Server_service(Server* s, int timeoutMillis);
// One tick: each client's packets, the level's block ticks, the players'
// movements and the changed blocks to everyone, the level transfers, pings,
// sending, time-outs and the periodic save.
void Server_tick(Server* s);
// Saves now (on this thread); the reason for a failure goes to stderr.
bool Server_save(Server* s);

// A connection on socket (TCP_INVALID: none; its bytes stay queued). Null
// when every connection slot is taken, or all the unidentified ones are and
// none has waited long enough to make room.
ServerClient* Server_addClient(Server* s, int socket, const char* peer);
// Bytes as if received from the client's socket, handled at once (the fuzzer).
void Server_receive(Server* s, ServerClient* c, const uint8_t* data, int count);
// Drops the bytes queued for a client without a socket (tests, benchmarks).
int Server_takeQueued(ServerClient* c, uint8_t* out, int capacity);
int Server_playerCount(const Server* s);
