// The connection: connect thread, per-tick receive and dispatch, the send
// queue and the packets the client sends.
#include "net/network_client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/math_tables.h"
#include "platform/tcp_socket.h"

static void copyCut(char* dst, size_t cap, const char* src)
{
    size_t n = strnlen(src, cap - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

static void reset(NetworkClient* c)
{
    c->socket = TCP_INVALID;
    c->connected = false;
    c->connectState.store(CONNECT_PENDING, std::memory_order_relaxed);
    c->threadSocket = TCP_INVALID;
    memset(c->host, 0, sizeof c->host);
    c->port = 0;
    memset(c->userName, 0, sizeof c->userName);
    c->receiveCount = 0;
    c->peerClosed = false;
    c->sendCount = 0;
    c->levelBuffer = nullptr;
    c->levelLength = 0;
    c->levelCapacity = 0;
    c->levelReceived = false;
    c->breaks = 0;
    c->world = nullptr;
    c->hooks = NetworkHooks{};
    for (int i = 0; i < NET_PLAYER_SLOTS; i++) {
        c->players[i].present = 0;
        c->players[i].listed = 0;
        MoveQueue_clear(&c->players[i].moves);
    }
    c->activeCount = 0;
    PlayerTable_clear(&c->table);
}

// The connect thread: resolve, connect, wait, then publish the result. It
// writes threadSocket before the state that lets the game thread read it.
static void connectThread(NetworkClient* c)
{
    int s = TcpSocket_connect(c->host, c->port, NET_CONNECT_TIMEOUT_MILLIS);
    if (s >= 0) {
        c->threadSocket = s;
        c->connectState.store(CONNECT_DONE, std::memory_order_release);
    } else {
        c->connectState.store(CONNECT_FAILED, std::memory_order_release);
    }
}

void NetworkClient_start(NetworkClient* c, const char* host, int port, const char* userName)
{
    reset(c);
    copyCut(c->host, sizeof c->host, host);
    c->port = port;
    copyCut(c->userName, sizeof c->userName, userName);
    try {
        std::thread(connectThread, c).detach();
    } catch (...) {
        // No thread could be made: the connect fails like any other.
        c->connectState.store(CONNECT_FAILED, std::memory_order_release);
    }
}

void NetworkClient_startWithSocket(NetworkClient* c, int socket, const char* userName)
{
    reset(c);
    copyCut(c->userName, sizeof c->userName, userName);
    c->threadSocket = socket;
    c->connectState.store(CONNECT_DONE, std::memory_order_release);
}

void NetworkClient_attach(NetworkClient* c, WorldSim* world, const NetworkHooks* hooks)
{
    c->world = world;
    c->hooks = hooks ? *hooks : NetworkHooks{};
}

void NetworkClient_showConnecting(NetworkClient* c)
{
    ProgressSink_setTitle(&c->hooks.progress, "Connecting..");
    PlayerTable_clear(&c->table);
}

static void queueHandshake(NetworkClient* c)
{
    uint8_t p[131];
    p[0] = PACKET_IDENTIFICATION;
    p[IDENTIFICATION_VERSION] = PROTOCOL_VERSION;
    Packet_writeText(p + IDENTIFICATION_NAME, c->userName);
    Packet_writeText(p + IDENTIFICATION_MOTD, "--");
    p[IDENTIFICATION_USER_TYPE] = 0;
    NetworkClient_queue(c, p, sizeof p);
}

bool NetworkClient_poll(NetworkClient* c)
{
    int state = c->connectState.load(std::memory_order_acquire);
    if (state == CONNECT_PENDING) return false;
    if (state == CONNECT_FAILED) {
        if (c->hooks.enableLevelTicks) c->hooks.enableLevelTicks(c->hooks.context);
        if (c->hooks.showError)
            c->hooks.showError(c->hooks.context, "Failed to connect",
                               "You failed to connect to the server. It's probably down!");
        return true;
    }
    c->socket = c->threadSocket;
    c->connected = true;
    c->receiveCount = 0;
    c->peerClosed = false;
    c->sendCount = 0;
    // Without this memory the first level chunk tries again.
    c->levelBuffer = (uint8_t*)malloc(NET_LEVEL_BUFFER_START);
    c->levelCapacity = c->levelBuffer ? NET_LEVEL_BUFFER_START : 0;
    c->levelLength = 0;
    queueHandshake(c);
    return true;
}

// The compressed level gathered so far, given back.
static void freeLevelBuffer(NetworkClient* c)
{
    free(c->levelBuffer);
    c->levelBuffer = nullptr;
    c->levelCapacity = 0;
    c->levelLength = 0;
}

static void closeConnection(NetworkClient* c)
{
    TcpSocket_send(c->socket, c->sendQueue, c->sendCount);   // once; the result does not matter now
    TcpSocket_close(c->socket);
    c->socket = TCP_INVALID;
    c->connected = false;
    c->sendCount = 0;
    c->receiveCount = 0;
    freeLevelBuffer(c);
}

void NetworkClient_close(NetworkClient* c)
{
    if (c->connected) closeConnection(c);
    else freeLevelBuffer(c);
}

void NetworkClient_fail(NetworkClient* c)
{
    c->breaks++;
    if (c->connected) closeConnection(c);
    if (c->hooks.showClientError) c->hooks.showClientError(c->hooks.context);
}

// Handles the complete packets at the start of the receive buffer, at most
// NET_PACKETS_PER_TICK. Returns false when the connection ended; *drained is
// set when it stopped for want of bytes rather than at the limit.
static bool dispatch(NetworkClient* c, bool* drained)
{
    int pos = 0;
    *drained = false;
    for (int handled = 0; handled < NET_PACKETS_PER_TICK; handled++) {
        if (pos == c->receiveCount) {
            *drained = true;
            break;
        }
        int id = c->receiveBuffer[pos];
        if (id >= PACKET_ID_COUNT) {
            NetworkClient_fail(c);
            return false;
        }
        if (c->receiveCount - pos < packetLengths[id]) {
            *drained = true;
            break;
        }
        NetworkClient_handlePacket(c, c->receiveBuffer + pos);
        if (!c->connected) return false;   // disconnected, or a handler found the data broken
        pos += packetLengths[id];
    }
    memmove(c->receiveBuffer, c->receiveBuffer + pos, (size_t)(c->receiveCount - pos));
    c->receiveCount -= pos;
    return true;
}

// One receive, the packets handled, one send.
static void service(NetworkClient* c)
{
    if (!c->peerClosed && c->receiveCount < NET_RECEIVE_CAPACITY) {
        int n = TcpSocket_receive(c->socket, c->receiveBuffer + c->receiveCount, NET_RECEIVE_CAPACITY - c->receiveCount);
        if (n > 0) {
            c->receiveCount += n;
        } else if (n == TCP_CLOSED) {
            c->peerClosed = true;
        } else if (n == TCP_ERROR) {
            NetworkClient_fail(c);
            return;
        }
    }
    bool drained = false;
    if (!dispatch(c, &drained)) return;
    // A server that went away leaves nothing more to wait for once what it
    // sent is handled: without this the game would wait on "Connecting.." for ever.
    if (c->peerClosed && drained) {
        NetworkClient_fail(c);
        return;
    }
    if (c->sendCount > 0) {
        int n = TcpSocket_send(c->socket, c->sendQueue, c->sendCount);
        if (n == TCP_ERROR) {
            NetworkClient_fail(c);
            return;
        }
        if (n > 0) {
            memmove(c->sendQueue, c->sendQueue + n, (size_t)(c->sendCount - n));
            c->sendCount -= n;
        }
    }
}

NetTickStatus NetworkClient_tick(NetworkClient* c)
{
    if (!c->connected) return NET_TICK_OK;
    // A packet handler may end the connection as broken too (a level too
    // large to hold), so the count of breaks tells, not the path taken.
    uint32_t breaksBefore = c->breaks;
    service(c);
    return c->breaks != breaksBefore ? NET_TICK_BROKEN : NET_TICK_OK;
}

bool NetworkClient_queue(NetworkClient* c, const uint8_t* packet, int length)
{
    // A packet cut short would break the framing of everything after it.
    if (!c->connected || length <= 0 || length > NET_SEND_CAPACITY - c->sendCount) return false;
    memcpy(c->sendQueue + c->sendCount, packet, (size_t)length);
    c->sendCount += length;
    return true;
}

void NetworkClient_sendSetBlock(NetworkClient* c, int x, int y, int z, int mode, int blockId)
{
    uint8_t p[9];
    p[0] = PACKET_SET_BLOCK_CLIENT;
    Packet_writeU16(p + SET_BLOCK_CLIENT_X, x);
    Packet_writeU16(p + SET_BLOCK_CLIENT_Y, y);
    Packet_writeU16(p + SET_BLOCK_CLIENT_Z, z);
    p[SET_BLOCK_CLIENT_MODE] = (uint8_t)mode;
    p[SET_BLOCK_CLIENT_BLOCK] = (uint8_t)blockId;
    NetworkClient_queue(c, p, sizeof p);
}

void NetworkClient_sendPosition(NetworkClient* c, float x, float y, float z, float yaw, float pitch)
{
    // Truncated toward zero, then the low bits; saturating first so a NaN or a
    // far-off value still gives a defined number.
    uint8_t p[10];
    p[0] = PACKET_POSITION;
    p[POSITION_ID] = 255;
    Packet_writeU16(p + POSITION_X, Math_toIntSaturating(x * 32.0f));
    Packet_writeU16(p + POSITION_Y, Math_toIntSaturating(y * 32.0f));
    Packet_writeU16(p + POSITION_Z, Math_toIntSaturating(z * 32.0f));
    p[POSITION_YAW] = (uint8_t)Math_toIntSaturating(yaw * 256.0f / 360.0f);
    p[POSITION_PITCH] = (uint8_t)Math_toIntSaturating(pitch * 256.0f / 360.0f);
    NetworkClient_queue(c, p, sizeof p);
}

void NetworkClient_sendMessage(NetworkClient* c, const char* text)
{
    uint8_t p[66];
    p[0] = PACKET_MESSAGE;
    p[MESSAGE_PLAYER_ID] = 255;
    Packet_writeText(p + MESSAGE_TEXT, text);
    NetworkClient_queue(c, p, sizeof p);
}
