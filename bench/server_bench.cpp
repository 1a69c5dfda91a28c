// The server's tick with 16 players joined and walking about on a normal-size
// generated level, and the bytes it sends each player per second at that load.
// The players are simulated: their packets are handed to the server and what
// it queues for them is taken away each tick, as a socket would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "net/packet.h"
#include "server/server.h"
#include "world/block.h"

namespace {

enum { PLAYERS = 16 };

std::vector<uint8_t> identification(const char* name)
{
    std::vector<uint8_t> p(131, ' ');
    p[0] = PACKET_IDENTIFICATION;
    p[1] = PROTOCOL_VERSION;
    Packet_writeText(p.data() + 2, name);
    Packet_writeText(p.data() + 66, "--");
    p[130] = 0;
    return p;
}

void BM_ServerTick16Players(benchmark::State& state)
{
    BlockTypes_init();
    ServerOptions o = ServerOptions_defaults();
    o.levelPath[0] = 0;
    o.quiet = true;
    Level level{};
    Level_init(&level, 1, 1, 1);
    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = 1234;
    Level_generateNew(&level, 256, 256, 64, &config);
    static Server server;
    Server_openWith(&server, &o, &level);
    std::vector<ServerClient*> players;
    static uint8_t sink[SERVER_SEND_CAPACITY];
    for (int i = 0; i < PLAYERS; i++) {
        ServerClient* c = Server_addClient(&server, -1, "bench");
        std::string name = "player" + std::to_string(i);
        std::vector<uint8_t> p = identification(name.c_str());
        Server_receive(&server, c, p.data(), (int)p.size());
        players.push_back(c);
    }
    // Every level sent and every player spawned before the clock starts.
    for (int t = 0; t < 2000 && Server_playerCount(&server) == PLAYERS; t++) {
        bool loading = false;
        for (ServerClient* c : players) loading |= c->state == CLIENT_LOADING;
        if (!loading) break;
        Server_tick(&server);
        for (ServerClient* c : players) Server_takeQueued(c, sink, sizeof sink);
    }

    int64_t tick = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        // Each player walks its own circle, turning as it goes, and sends its position as the game does.
        for (int i = 0; i < PLAYERS; i++) {
            double a = (tick + i * 7) * 0.05;
            int x = (int)((128 + 10 * std::cos(a + i)) * 32), z = (int)((128 + 10 * std::sin(a + i)) * 32);
            uint8_t p[10] = {PACKET_POSITION, 255};
            Packet_writeU16(p + 2, x);
            Packet_writeU16(p + 4, 40 * 32);
            Packet_writeU16(p + 6, z);
            p[8] = (uint8_t)(int)(a * 40);
            p[9] = 0;
            Server_receive(&server, players[(size_t)i], p, sizeof p);
        }
        Server_tick(&server);
        for (ServerClient* c : players) bytes += (uint64_t)Server_takeQueued(c, sink, sizeof sink);
        tick++;
    }
    state.counters["bytes_per_second_per_player"] =
        benchmark::Counter((double)bytes / (double)tick / (double)PLAYERS * (double)SERVER_TICKS_PER_SECOND);
    state.counters["players"] = Server_playerCount(&server);
    Server_close(&server);
}
BENCHMARK(BM_ServerTick16Players)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
