// A server in the test process on a loopback port, and real game clients
// (the network client with a level, a player and entity tables of their own)
// joining it; helpers tick them all until something is seen.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entity/world_sim.h"
#include "net/network_client.h"
#include "platform/clock.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "server/server.h"
#include "support/loopback_client.h"
#include "world/block.h"
#include "world/level.h"

// A w x h x d level: base rock at the bottom, stone to y 6, grass at y 7; the
// spawn over the middle, turned 0 (looking along -z).
inline void FlatLevel_make(Level* level, int w = 32, int h = 32, int d = 16)
{
    Level_init(level, w, h, d);
    for (int y = 0; y < 8; y++)
        for (int z = 0; z < h; z++)
            for (int x = 0; x < w; x++)
                level->blocks[(y * h + z) * w + x] = y == 0 ? BLOCK_BASE_ROCK : y == 7 ? BLOCK_GRASS : BLOCK_STONE;
    Level_calcLightDepths(level, 0, 0, w, h);
    Level_setSpawn(level, w / 2, 9, h / 2, 0.0f);
}

struct TestClient {
    std::unique_ptr<NetworkClient> net = std::make_unique<NetworkClient>();
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;
    Player& player = world->player;
    Shown shown;
    bool sendsPositions = true;

    TestClient() { WorldSim_init(world.get(), nullptr); }
    ~TestClient()
    {
        NetworkClient_close(net.get());
        WorldSim_destroy(world.get());
    }

    NetworkHooks hooks() { return Loopback_hooks(&shown); }

    // Not connected: packets are handed over directly.
    void attachOnly() { Loopback_attachOnly(net.get(), world.get(), &shown); }

    bool connect(int port, const char* name)
    {
        int s = TcpSocket_connect("127.0.0.1", port, 5000);
        if (s < 0) return false;
        NetworkClient_startWithSocket(net.get(), s, name);
        NetworkHooks h = hooks();
        NetworkClient_attach(net.get(), world.get(), &h);
        NetworkClient_showConnecting(net.get());
        return NetworkClient_poll(net.get()) && net->connected;
    }

    // One game tick's network step, as the game does it.
    void tick()
    {
        if (!net->connected) return;
        NetworkClient_tick(net.get());
        NetworkClient_tickPlayers(net.get(), nullptr);
        if (net->connected && net->levelReceived && sendsPositions)
            NetworkClient_sendPosition(net.get(), player.e.x, player.e.y, player.e.z, player.e.yRot, player.e.xRot);
    }

    // Ticks every 10 ms until done() or the time is up or the connection ended; true when done.
    bool tickUntil(const std::function<bool()>& done, int timeoutMillis)
    {
        int64_t until = Clock_millis() + timeoutMillis;
        while (!done() && Clock_millis() < until && connected()) {
            tick();
            Platform_sleepMillis(10);
        }
        return done();
    }

    bool connected() const { return net->connected; }
    bool hasLevel() const { return net->levelReceived; }
    // The listed remote player of that server id, or null.
    NetworkPlayer* remote(int id) { return NetworkClient_listedPlayer(net.get(), id); }
};

class ServerTest : public ::testing::Test {
protected:
    Server server{};
    int port = 0;
    std::vector<std::unique_ptr<TestClient>> clients;

    static void flatLevel(Level* level, int w = 32, int h = 32, int d = 16) { FlatLevel_make(level, w, h, d); }

    virtual void makeLevel(Level* level) { flatLevel(level); }
    virtual int maxPlayers() const { return 4; }

    void SetUp() override
    {
        BlockTypes_init();
        ServerOptions o = ServerOptions_defaults();
        o.levelPath[0] = 0;
        o.quiet = true;
        o.maxPlayers = maxPlayers();
        Level level{};
        makeLevel(&level);
        Server_openWith(&server, &o, &level);
        server.listener = TcpListener_open(0);
        ASSERT_GE(server.listener, 0);
        port = TcpListener_port(server.listener);
    }

    void TearDown() override
    {
        clients.clear();
        Server_close(&server);
    }

    TestClient* join(const char* name)
    {
        clients.push_back(std::make_unique<TestClient>());
        TestClient* c = clients.back().get();
        EXPECT_TRUE(c->connect(port, name));
        return c;
    }

    // One server tick with its socket service, then a tick of every client.
    void step()
    {
        Server_service(&server, 1);
        Server_tick(&server);
        for (auto& c : clients) c->tick();
    }

    // Steps until done() or the time is up; true when done.
    bool runUntil(const std::function<bool()>& done, int timeoutMillis = 20000)
    {
        int64_t until = Clock_millis() + timeoutMillis;
        while (!done()) {
            if (Clock_millis() > until) return false;
            step();
        }
        return true;
    }

    // Steps for a while (so that whatever is on its way arrives).
    void settle(int steps = 20)
    {
        for (int i = 0; i < steps; i++) step();
    }

    // Joins and waits until the client has the level and the server counts it as playing.
    TestClient* joinAndPlay(const char* name)
    {
        TestClient* c = join(name);
        EXPECT_TRUE(runUntil([&] { return c->hasLevel(); })) << name;
        return c;
    }
};
