// Fuzz target: the client's receive path on any bytes from a server. The input
// is what the server sends, in slices whose size the first byte picks; the
// client reads it from a real socket, frames it, handles every packet, ticks
// its remote players and answers with positions, then sees the server close.
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "entity/world_sim.h"
#include "net/network_client.h"
#include "world/block.h"

static NetworkClient client;
static WorldSim world;
static const Player& player = world.player;
static size_t seen;   // touches what the hooks are handed

static void onError(void*, const char* title, const char* text) { seen += strlen(title) + strlen(text); }
static void onClientError(void*) { seen++; }
static void onChat(void*, const char* text) { seen += strlen(text); }
static void onText(void*, const char* text) { seen += strlen(text); }
static void onPercent(void*, int percent) { seen += (size_t)percent; }
static void onLevel(void*) { seen++; }

static void drain(int fd)
{
    uint8_t sink[65536];
    while (read(fd, sink, sizeof sink) > 0) {
    }
}

static void tick()
{
    NetworkClient_tick(&client);
    NetworkClient_tickPlayers(&client, nullptr);
    if (client.connected && client.levelReceived)
        NetworkClient_sendPosition(&client, player.e.x, player.e.y, player.e.z, player.e.yRot, player.e.xRot);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        BlockTypes_init();
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    // Small slices split packets across receives; at most about 64 writes an
    // input keep the runs fast.
    static const size_t slices[8] = {1, 7, 66, 500, 1028, 4096, 65536, 1 << 20};
    size_t slice = slices[data[0] & 7];
    data++;
    size--;
    if (slice < size / 64) slice = size / 64;

    WorldSim_destroy(&world);
    WorldSim_init(&world, nullptr);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return 0;

    NetworkHooks hooks{};
    hooks.showError = onError;
    hooks.showClientError = onClientError;
    hooks.addChatLine = onChat;
    hooks.levelInstalled = onLevel;
    hooks.progress.setTitle = onText;
    hooks.progress.setText = onText;
    hooks.progress.setPercent = onPercent;
    NetworkClient_startWithSocket(&client, fds[0], "fuzzer");
    NetworkClient_attach(&client, &world, &hooks);
    NetworkClient_showConnecting(&client);
    NetworkClient_poll(&client);

    size_t pos = 0;
    int stalls = 0;
    while (pos < size && client.connected && stalls < 1000) {
        size_t n = size - pos < slice ? size - pos : slice;
        ssize_t w = write(fds[1], data + pos, n);
        if (w > 0) pos += (size_t)w;
        else stalls++;
        tick();
        drain(fds[1]);
    }
    // What is left in the socket, then the server goes away: the client must end.
    for (int i = 0; i < 40 && client.connected; i++) {
        tick();
        drain(fds[1]);
    }
    close(fds[1]);
    // Each tick handles a packet at least, or ends the connection.
    for (size_t i = 0; i < size + 100 && client.connected; i++) tick();
    if (client.connected) __builtin_trap();   // a closed server must end the connection
    NetworkClient_close(&client);
    return 0;
}
