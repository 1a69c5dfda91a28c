// Whole sessions from the test server, played through the real connection.
#include "net_fixture.h"

#include "test_sessions.h"

namespace {

using Session = NetTest;

// The session's bytes are sent in one go after the connection is taken; tickUntil then alternates
// between pumping the server and ticking the client until the lambda is satisfied.
TEST_F(Session, AGameOnTheServersLevelWithOthersWalkingAbout)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    for (const TestSession& s : TestSession_all())
        if (s.name == "playing") server.send(s.bytes);
    // The game sends its position every tick once the level is there.
    int ticks = tickUntil(
        [&] {
            if (client->levelReceived) NetworkClient_sendPosition(client.get(), player.e.x, player.e.y, player.e.z, 0, 0);
            // The chat size is tested first, so the list is read only after both lines have
            // arrived. Waiting for the move queue to empty lets the last queued position be
            // applied before it is checked.
            return shown.chat.size() == 2 && client->players[client->activeList[0]].moves.count == 0;
        },
        &server);
    ASSERT_EQ(shown.chat, (std::vector<std::string>{"<Alice> hello", "&eBob left the game"})) << ticks << " ticks";
    EXPECT_EQ(shown.title, "Test server");
    EXPECT_EQ(shown.installs, 1);
    EXPECT_EQ(level.width, 64);
    EXPECT_EQ(Level_getTile(&level, 10, 32, 10), BLOCK_STONE);
    EXPECT_EQ(Level_getTile(&level, 11, 31, 10), 0);
    EXPECT_FLOAT_EQ(player.e.x, 32.0f);
    ASSERT_EQ(client->activeCount, 1);
    NetworkPlayer* alice = NetworkClient_listedPlayer(client.get(), 1);
    ASSERT_NE(alice, nullptr);
    EXPECT_FLOAT_EQ(alice->e.x, 20.0f);
    // Remote players are lowered by 22 units of 1/32 block: 1280 - 22 is 1258, or 39.3125 blocks.
    EXPECT_FLOAT_EQ(alice->e.y, (40 * 32 - 22) / 32.0f);
    EXPECT_EQ(NetworkClient_listedPlayer(client.get(), 2), nullptr);
    const char* names[4];
    ASSERT_EQ(NetworkClient_listNames(client.get(), names, 4), 1);
    EXPECT_STREQ(names[0], "Alice");

    // The server saw the handshake, then positions only.
    ASSERT_TRUE(server.waitReceived(131 + 10, 2000));
    std::vector<ClientPacket> sent;
    size_t rest = 0;
    // The result is not checked because the stream may stop inside a position packet; the whole
    // packets before it are still in sent.
    TestPacket_parseClient(server.received(), &sent, &rest);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0);
    EXPECT_EQ(TestPacket_u16(&sent.back().bytes[2]), 32 * 32);
    for (size_t i = 1; i < sent.size(); i++) EXPECT_EQ(sent[i].id, 8);
}

TEST_F(Session, EverySessionPlaysToItsEnd)
{
    for (const TestSession& s : TestSession_all()) {
        SCOPED_TRACE(s.name);
        // One client and world serve all sessions, so the record and the level are reset before
        // each.
        shown = Shown{};
        Level_initEmpty(&level);
        TestServer server;
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(connectTo(server));
        server.send(s.bytes);
        server.send(TestPacket_message(255, "end of session"));
        // A session that disconnects may never show the closing message, so either event stops the
        // ticking.
        tickUntil([&] { return ended() || (!shown.chat.empty() && shown.chat.back() == "&eend of session"); }, &server);
        bool goodbye = s.name == "every_packet";
        EXPECT_EQ(ended(), goodbye);
        EXPECT_EQ(shown.clientErrors, 0);
        EXPECT_EQ(shown.errors.size(), goodbye ? 1u : 0u);
        NetworkClient_close(client.get());
    }
}

}  // namespace
