// The connection to a multiplayer server: a one-shot connect thread, then a
// non-blocking socket serviced once per game tick, with receive framing by
// packet id, a send queue, and the remote players the packets move.
#pragma once
#include <atomic>
#include <cstdint>

#include "net/network_player.h"
#include "net/packet.h"
#include "net/player_table.h"
#include "base/progress_sink.h"

struct WorldSim;

enum {
    NET_RECEIVE_CAPACITY = 262144,
    NET_SEND_CAPACITY = 32768,
    NET_PACKETS_PER_TICK = 100,
    NET_CONNECT_TIMEOUT_MILLIS = 8000,
    NET_LEVEL_BUFFER_START = 262144,
    // The compressed level may not grow past this: a real level is a few
    // hundred kilobytes, and the largest one installed compresses to less.
    NET_LEVEL_BUFFER_MAX = 32 * 1024 * 1024,
    NET_PLAYER_SLOTS = 256,
};

enum ConnectState { CONNECT_PENDING = 0, CONNECT_DONE = 1, CONNECT_FAILED = 2 };

// What one tick of the connection came to for the game's tick that runs it.
enum NetTickStatus {
    NET_TICK_OK = 0,      // serviced (or nothing to do): the game's tick goes on
    NET_TICK_BROKEN = 1,  // the connection broke and the "Client error" screen is up: the game's tick ends here
};

// What the packets do to the rest of the game. Every hook may be null.
struct NetworkHooks {
    void* context;
    // The error screen with a title and a text ("Failed to connect", "Connection lost").
    void (*showError)(void* context, const char* title, const char* text);
    // The connection broke: the "Client error" screen, and the tick in progress ends.
    void (*showClientError)(void* context);
    // The level's own block ticks may run again (connecting failed).
    void (*enableLevelTicks)(void* context);
    void (*addChatLine)(void* context, const char* text);
    // A server's level is in the world record, which has brought its entities
    // in (the remote players gone, the player respawned): the game rebuilds what
    // draws the level and shows the world again.
    void (*levelInstalled)(void* context);
    // The server set a block (after it is in the level): the game may be
    // waiting for the answer to an edit of its own there.
    void (*blockSet)(void* context, int x, int y, int z, int id);
    // Server name, message of the day and the level transfer's percentages.
    ProgressSink progress;
};

struct NetworkClient {
    int socket;
    bool connected;
    std::atomic<int> connectState;   // ConnectState; the connect thread publishes with release
    int threadSocket;                // the connect thread's socket, valid once connectState is CONNECT_DONE
    char host[256];
    int32_t port;
    char userName[65];

    uint8_t receiveBuffer[NET_RECEIVE_CAPACITY];
    int32_t receiveCount;
    bool peerClosed;                 // the server closed its end; what it sent is still handled
    uint8_t sendQueue[NET_SEND_CAPACITY];
    int32_t sendCount;

    uint8_t* levelBuffer;            // compressed level being received
    int64_t levelLength;
    int64_t levelCapacity;
    bool levelReceived;              // a level has been installed
    uint32_t breaks;                 // how often NetworkClient_fail has ended the connection

    // The world the packets act on; set with NetworkClient_attach, not owned.
    // Its entity tables' remote-player list mirrors the active list.
    WorldSim* world;
    NetworkHooks hooks;

    // Remote players: slots, the active list (slot indices in order of
    // spawning) and the id set.
    NetworkPlayer players[NET_PLAYER_SLOTS];
    int16_t activeList[NET_PLAYER_SLOTS];
    int32_t activeCount;
    PlayerTable table;
};

// Resets the record (attachments included), copies host (255 characters),
// port and user name (64 characters) and starts the connect thread, which is
// never joined: the record must outlive it (the game's lives for the process).
void NetworkClient_start(NetworkClient* c, const char* host, int port, const char* userName);
// Starts from a socket that is already connected and non-blocking, as if the
// connect thread had made it (no thread): the next poll takes it.
void NetworkClient_startWithSocket(NetworkClient* c, int socket, const char* userName);
// Where the packets act. Call after start, before the first poll.
void NetworkClient_attach(NetworkClient* c, WorldSim* world, const NetworkHooks* hooks);
// "Connecting.." on the progress screen; clears the remote players.
void NetworkClient_showConnecting(NetworkClient* c);
// Takes the connect thread's result once it is there: false while pending;
// true once decided, connected exactly when c->connected is set. A failure
// shows "Failed to connect"; a success queues the handshake.
bool NetworkClient_poll(NetworkClient* c);
// One receive, up to 100 packets handled, one send. A receive or send error,
// an unknown packet id, or a server that closed once its complete packets are
// handled, ends the connection with the "Client error" screen, and the tick
// says so with NET_TICK_BROKEN.
NetTickStatus NetworkClient_tick(NetworkClient* c);
// Sends what is queued once, closes the socket and frees the level buffer.
void NetworkClient_close(NetworkClient* c);

// Queues a whole packet, or nothing when it would not fit or no connection is
// up. Returns whether it was queued.
bool NetworkClient_queue(NetworkClient* c, const uint8_t* packet, int length);
void NetworkClient_sendSetBlock(NetworkClient* c, int x, int y, int z, int mode, int blockId);
// Position in blocks and angles in degrees; values too large or not numbers
// are clamped, never undefined.
void NetworkClient_sendPosition(NetworkClient* c, float x, float y, float z, float yaw, float pitch);
void NetworkClient_sendMessage(NetworkClient* c, const char* text);

// Ends the connection as broken: what is queued is sent once, the socket
// closed, then the "Client error" screen.
void NetworkClient_fail(NetworkClient* c);
// Hands one complete packet (length packetLengths[id]) to its handler.
void NetworkClient_handlePacket(NetworkClient* c, const uint8_t* packet);

// Remote players (remote_players.cpp). A spawn takes the first free slot
// (ignored when none is), replaces an earlier slot of the same id and lists
// the player; x, y, z in 1/32 block, angles decoded.
void NetworkClient_spawnPlayer(NetworkClient* c, int id, const char* name, int x, int y, int z, float yaw,
                               float pitch);
void NetworkClient_despawnPlayer(NetworkClient* c, int id);
// The slot of a listed player with this id, or null (unlisted players take no moves).
NetworkPlayer* NetworkClient_listedPlayer(NetworkClient* c, int id);
// Unlists every listed player (a new level).
void NetworkClient_unlistAll(NetworkClient* c);
// Takes a slot out of the active list (keeping the others' order) and clears
// its listed flag; a slot no longer present is freed. A slot not in the list
// leaves the list alone.
void NetworkClient_unlistPlayer(NetworkClient* c, int slot);
// One tick of every listed remote player in active-list order: the old
// position is registered the first time, tickEntity runs (the mob tick, which
// calls the player's tick hook; null: only the hook), then a removed player is
// unlisted and the others update their block-map cell.
void NetworkClient_tickPlayers(NetworkClient* c, void (*tickEntity)(Entity* e));
// The display names of the remote players in the order of the player list;
// returns how many (at most capacity).
int NetworkClient_listNames(const NetworkClient* c, const char** names, int capacity);
