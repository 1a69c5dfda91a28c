// Fuzz target: the server's receive path on any bytes from its players. The
// input is a list of segments, each a header byte (which of three connections,
// whether that one reads what it is sent, whether a tick follows), a length
// byte and that many bytes received from the connection.
#include <cstdint>
#include <cstring>

#include "server/server.h"
#include "world/block.h"
#include "world/level.h"

static void makeLevel(Level* level)
{
    Level_init(level, 16, 16, 16);
    for (int i = 0; i < 16 * 16 * 6; i++) level->blocks[i] = i < 256 ? BLOCK_BASE_ROCK : BLOCK_STONE;
    level->blocks[16 * 16 * 6 + 5] = BLOCK_WATER;
    Level_calcLightDepths(level, 0, 0, 16, 16);
    Level_setSpawn(level, 8, 8, 8, 0.0f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        BlockTypes_init();
        return true;
    }();
    (void)once;
    static uint8_t sink[SERVER_SEND_CAPACITY];

    ServerOptions options = ServerOptions_defaults();
    options.levelPath[0] = 0;
    options.quiet = true;
    options.maxPlayers = 2;  // the third connection finds the server full
    Level level{};
    makeLevel(&level);
    static Server server;
    Server_openWith(&server, &options, &level);
    ServerClient* clients[3];
    for (ServerClient*& c : clients) c = Server_addClient(&server, -1, "fuzz");

    size_t pos = 0;
    while (pos + 2 <= size) {
        int header = data[pos], length = data[pos + 1];
        pos += 2;
        if ((size_t)length > size - pos) length = (int)(size - pos);
        ServerClient* c = clients[(header & 3) % 3];
        if (c->state != CLIENT_FREE) Server_receive(&server, c, data + pos, length);
        pos += (size_t)length;
        if (header & 4) Server_takeQueued(c, sink, sizeof sink);
        if (header & 8) Server_tick(&server);
    }
    for (int i = 0; i < 3; i++) Server_tick(&server);
    Server_close(&server);
    return 0;
}
