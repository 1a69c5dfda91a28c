// A headless client for the tests: a world record (level, player, entity tables), hooks
// that write down what the game would show, and helpers that drive the
// client's ticks against the loopback test server.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "entity/world_sim.h"
#include "net/network_client.h"
#include "platform/clock.h"
#include "support/loopback_client.h"
#include "test_server.h"
#include "world/block.h"
#include "world/level.h"

class NetTest : public ::testing::Test {
protected:
    std::unique_ptr<NetworkClient> client = std::make_unique<NetworkClient>();
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;
    Player& player = world->player;
    EntityTables* tables = &world->entities;
    Shown shown;

    void SetUp() override
    {
        BlockTypes_init();
        WorldSim_init(world.get(), nullptr);
    }

    void TearDown() override
    {
        // The connect thread writes into the record: it must be done first.
        int64_t until = Clock_millis() + 15000;
        while (client->connectState.load() == CONNECT_PENDING && client->host[0] && Clock_millis() < until)
            usleep(1000);
        NetworkClient_close(client.get());
        WorldSim_destroy(world.get());
    }

    NetworkHooks hooks() { return Loopback_hooks(&shown); }

    // A client not connected to anything: packets are handed to it directly.
    void attachOnly() { Loopback_attachOnly(client.get(), world.get(), &shown); }

    void handle(const Bytes& packets)
    {
        size_t pos = 0;
        while (pos < packets.size()) {
            NetworkClient_handlePacket(client.get(), packets.data() + pos);
            pos += (size_t)packetLengths[packets[pos]];
        }
    }

    void start(const char* host, int port)
    {
        NetworkClient_start(client.get(), host, port, "tester");
        NetworkHooks h = hooks();
        NetworkClient_attach(client.get(), world.get(), &h);
        NetworkClient_showConnecting(client.get());
    }

    // Polls as the game tick does until the connect result is taken.
    bool pollUntilDecided(int timeoutMillis = 15000)
    {
        int64_t until = Clock_millis() + timeoutMillis;
        while (Clock_millis() < until) {
            if (NetworkClient_poll(client.get())) return true;
            usleep(1000);
        }
        return false;
    }

    // Starts the client against the server and takes the connection.
    bool connectTo(TestServer& server)
    {
        start("127.0.0.1", server.port());
        if (!pollUntilDecided() || !client->connected) return false;
        return server.accept(5000);
    }

    // Ticks client and server until done() or the time is up; returns the ticks run.
    int tickUntil(const std::function<bool()>& done, TestServer* server, int timeoutMillis = 20000)
    {
        int ticks = 0;
        int64_t until = Clock_millis() + timeoutMillis;
        while (!done() && Clock_millis() < until) {
            if (server) server->pump();
            NetworkClient_tick(client.get());
            NetworkClient_tickPlayers(client.get(), nullptr);
            ticks++;
            if (!done()) usleep(200);
        }
        return ticks;
    }

    bool ended() const { return !client->connected; }
};
