// The connection against a real server on loopback: connecting and its
// failures, framing across receives, the per-tick packet limit, the send
// queue, and servers that break off.
#include "net_fixture.h"

#include <cmath>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "support/test_socket.h"

namespace {

using Connection = NetTest;

// The title and the text of the error screen, in the order the fixture records them.
const std::pair<std::string, std::string> kFailedToConnect = {
    "Failed to connect", "You failed to connect to the server. It's probably down!"};

TEST_F(Connection, AHostThatDoesNotResolveFailsToConnect)
{
    // Names under .invalid are reserved never to resolve, so the failure comes from the lookup and
    // the port plays no part.
    start("no-such-host.invalid", 25565);
    ASSERT_TRUE(pollUntilDecided());
    EXPECT_FALSE(client->connected);
    ASSERT_EQ(shown.errors.size(), 1u);
    EXPECT_EQ(shown.errors[0], kFailedToConnect);
    EXPECT_EQ(shown.levelTicksEnabled, 1);
    EXPECT_EQ(shown.title, "Connecting..");
}

TEST_F(Connection, AServerThatNeverCompletesTheHandshakeFailsAfterEightSeconds)
{
    // The helper fills this with sockets that must stay open for the whole wait; the test owns
    // them and closes them at the end.
    std::vector<int> held;
    int port = TestServer_unansweringPort(&held);
    ASSERT_GT(port, 0);
    int64_t begin = Clock_millis();
    start("127.0.0.1", port);
    EXPECT_FALSE(NetworkClient_poll(client.get()));   // pending meanwhile
    // The limit of 20000 lies above the 14000 checked below, so a timeout that comes somewhat late
    // fails on the measured time instead of here.
    ASSERT_TRUE(pollUntilDecided(20000));
    int64_t waited = Clock_millis() - begin;
    EXPECT_FALSE(client->connected);
    ASSERT_EQ(shown.errors.size(), 1u);
    EXPECT_EQ(shown.errors[0], kFailedToConnect);
    // The lower bound leaves 100 ms for clock differences under the eight seconds, and the upper
    // one is loose for slow machines.
    EXPECT_GE(waited, 7900);
    EXPECT_LT(waited, 14000);
    for (int fd : held) TestSocket_close(fd);
}

TEST_F(Connection, AcceptedButSilentSendsTheHandshakeAndWaits)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    NetworkClient_tick(client.get());
    ASSERT_TRUE(server.waitReceived(131, 5000)) << "no handshake";
    Bytes hello = server.received();
    // The 131 bytes are the id, one byte of 7, two 64-byte texts padded with spaces (from 2 and
    // from 66) and a closing zero at 130.
    ASSERT_EQ(hello.size(), 131u);
    EXPECT_EQ(hello[0], 0);
    EXPECT_EQ(hello[1], 7);
    EXPECT_EQ(TestPacket_text(&hello[2]), "tester");
    EXPECT_EQ(std::string((const char*)&hello[66], 64), "--" + std::string(62, ' '));
    EXPECT_EQ(hello[130], 0);
    // The condition is never true, so this keeps ticking until its limit runs out, to show that
    // silence alone does not end the connection.
    tickUntil([] { return false; }, &server, 300);
    EXPECT_TRUE(client->connected);
    EXPECT_TRUE(shown.errors.empty());
    EXPECT_EQ(shown.clientErrors, 0);
}

TEST_F(Connection, APacketSplitOverManyReceivesIsHandledWhenWhole)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    // Each write carries a single byte, so the 66-byte message needs at least 66 ticks to come
    // together.
    server.setMaxPerWrite(1);
    server.send(TestPacket_message(1, "all there"));
    int ticks = tickUntil([&] { return !shown.chat.empty(); }, &server);
    ASSERT_EQ(shown.chat.size(), 1u);
    EXPECT_EQ(shown.chat[0], "all there");
    EXPECT_GE(ticks, 66);   // at most one byte a tick came in
}

TEST_F(Connection, AtMostAHundredPacketsAreHandledInATick)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    Bytes many;
    // With 150 packets the first tick must stop at 100 and the second takes the other 50.
    for (int i = 0; i < 150; i++) TestPacket_append(&many, TestPacket_message(1, "line " + std::to_string(i)));
    server.send(many);
    server.pump();
    // The whole burst must have left the server before the first tick; otherwise a count below 150
    // could come from late arrival and not from the limit.
    ASSERT_EQ(server.unsent(), 0u);
    usleep(100000);   // all of it in the client's socket
    NetworkClient_tick(client.get());
    EXPECT_EQ(shown.chat.size(), 100u);
    NetworkClient_tick(client.get());
    ASSERT_EQ(shown.chat.size(), 150u);
    EXPECT_EQ(shown.chat[149], "line 149");
}

TEST_F(Connection, AnUnknownPacketIdIsAClientError)
{
    for (int id : {16, 200, 255}) {
        SCOPED_TRACE(id);
        // The fixture lives through all rounds of the loop, so what the previous round showed has
        // to be wiped.
        shown = Shown{};
        TestServer server;
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(connectTo(server));
        Bytes b = TestPacket_message(1, "before");
        b.push_back((uint8_t)id);
        TestPacket_append(&b, TestPacket_message(1, "after"));
        server.send(b);
        tickUntil([&] { return ended(); }, &server);
        EXPECT_EQ(shown.clientErrors, 1);
        // The packet ahead of the unknown id is still handled, while the one after it is never
        // shown.
        EXPECT_EQ(shown.chat, std::vector<std::string>{"before"});
        EXPECT_TRUE(server.waitClosed(2000));
    }
}

TEST_F(Connection, AServerThatClosesEndsInAClientErrorOnceItsPacketsAreHandled)
{
    struct Case {
        const char* what;
        Bytes sent;
        size_t chatLines;
    };
    Bytes twoAndAHalf = TestPacket_message(1, "one");
    TestPacket_append(&twoAndAHalf, TestPacket_message(1, "two"));
    Bytes half = TestPacket_spawnPlayer(1, "x", 0, 0, 0, 0, 0);
    // Cuts the spawn packet short, so it can never be completed; activeCount staying at 0 below
    // shows that no player was made from the part.
    half.resize(30);
    TestPacket_append(&twoAndAHalf, half);
    Bytes manyThenClose;
    // At 100 packets a tick these take three ticks (100, 100, 50), so the close must not be acted
    // on while received packets still wait.
    for (int i = 0; i < 250; i++) TestPacket_append(&manyThenClose, TestPacket_message(1, "m"));
    for (const Case& c : {Case{"at once", {}, 0}, Case{"mid-packet", twoAndAHalf, 2},
                          Case{"after more than a tick's packets", manyThenClose, 250}}) {
        SCOPED_TRACE(c.what);
        shown = Shown{};
        TestServer server;
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(connectTo(server));
        server.send(c.sent);
        server.closeAfterSending();
        tickUntil([&] { return ended(); }, &server);
        EXPECT_TRUE(ended());
        EXPECT_EQ(shown.clientErrors, 1);
        EXPECT_EQ(shown.chat.size(), c.chatLines);
        EXPECT_EQ(client->activeCount, 0);
    }
}

TEST_F(Connection, TheDisconnectPacketClosesWithItsReason)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    // Both packets go out in one send, so the message may already be received when the disconnect
    // is handled, yet it must not be shown.
    Bytes b = TestPacket_disconnect("Kicked for flying");
    TestPacket_append(&b, TestPacket_message(1, "never read"));
    server.send(b);
    tickUntil([&] { return ended(); }, &server);
    ASSERT_EQ(shown.errors.size(), 1u);
    EXPECT_EQ(shown.errors[0].first, "Connection lost");
    EXPECT_EQ(shown.errors[0].second, "Kicked for flying");
    EXPECT_EQ(shown.clientErrors, 0);
    EXPECT_TRUE(shown.chat.empty());
    // Nothing more happens on later ticks, and nothing more is sent.
    NetworkClient_tick(client.get());
    // Sending on a closed connection queues nothing, so callers need not check first.
    NetworkClient_sendMessage(client.get(), "late");
    EXPECT_EQ(client->sendCount, 0);
    EXPECT_TRUE(server.waitClosed(2000));
}

// The tick tells the game's tick whether the connection broke in it (the
// "Client error" screen is up and the game's tick ends there); the server's
// own goodbye ends the connection but not the tick, nor does any tick after.
TEST_F(Connection, TheTickThatBreaksTheConnectionSaysSo)
{
    struct Case {
        const char* what;
        Bytes sent;
        bool closes;  // the server closes its end after sending
        // The status expected from the very tick in which the connection ends.
        NetTickStatus last;
    };
    Bytes unknown = TestPacket_message(1, "before");
    unknown.push_back(200);
    const Case cases[] = {
        {"the server closes", TestPacket_message(1, "bye"), true, NET_TICK_BROKEN},
        {"an unknown packet id", unknown, false, NET_TICK_BROKEN},
        {"the disconnect packet", TestPacket_disconnect("Kicked for flying"), false, NET_TICK_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown = Shown{};
        TestServer server;
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(connectTo(server));
        server.send(c.sent);
        if (c.closes) server.closeAfterSending();
        NetTickStatus status = NET_TICK_OK;
        // Ticks by hand because the returned status is needed. The loop tests ended() before
        // ticking again, so status keeps the value of the ending tick and no later one overwrites
        // it.
        for (int64_t until = Clock_millis() + 20000; !ended() && Clock_millis() < until;) {
            server.pump();
            status = NetworkClient_tick(client.get());
            if (!ended()) {
                EXPECT_EQ(status, NET_TICK_OK);
                usleep(200);
            }
        }
        ASSERT_TRUE(ended());
        EXPECT_EQ(status, c.last);
        // A broken tick and the client error screen go together; the disconnect packet reports its
        // reason through the errors list instead.
        EXPECT_EQ(shown.clientErrors, c.last == NET_TICK_BROKEN ? 1 : 0);
        EXPECT_EQ(NetworkClient_tick(client.get()), NET_TICK_OK) << "a closed connection has nothing to break";
    }
}

TEST_F(Connection, AMessageGoesOutAsSixtySixBytes)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    NetworkClient_tick(client.get());   // the handshake goes out
    // The counts below start from 0, so the handshake must have left the queue first.
    ASSERT_EQ(client->sendCount, 0);
    NetworkClient_sendMessage(client.get(), "a");
    EXPECT_EQ(client->sendCount, 66);
    // The id 13, then 255, then the text filled up with spaces to 64 characters.
    Bytes want = {13, 255, 'a'};
    want.resize(66, ' ');
    EXPECT_EQ(Bytes(client->sendQueue, client->sendQueue + 66), want);

    // A longer text is cut to 64 characters.
    NetworkClient_sendMessage(client.get(), std::string(80, 'z').c_str());
    EXPECT_EQ(client->sendCount, 132);
    // The second message starts at 66 in the queue, and its text two bytes further, after the id
    // and the 255.
    EXPECT_EQ(TestPacket_text(client->sendQueue + 66 + 2), std::string(64, 'z'));
    NetworkClient_tick(client.get());
    ASSERT_TRUE(server.waitReceived(131 + 132, 2000));
    Bytes got = server.received();
    // Skips the 131 bytes of the handshake to reach the first message, 131 up to 197.
    EXPECT_EQ(Bytes(got.begin() + 131, got.begin() + 197), want);
}

TEST_F(Connection, PositionsAndBlocksAreEncodedAndOddValuesStayDefined)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    // The inputs, then the values expected on the wire: 16 bits for each coordinate and 8 for each
    // angle.
    struct Case {
        float x, y, z, yaw, pitch;
        int wx, wy, wz, wyaw, wpitch;
    };
    const float nan = std::nanf("");
    // Coordinates go out in 1/32 of a block and angles in 1/256 of a turn: 33.7 * 32 = 1078.4
    // becomes 1078, -2.5 becomes -80 or 65456 in 16 bits, and 90 degrees become 64. NaN is sent as
    // 0. Huge values give the low bits of the largest or smallest int, all ones or all zeros.
    const Case cases[] = {
        {100.5f, 33.7f, -2.5f, 90.0f, -45.0f, 3216, 1078, 0x10000 - 80, 64, 256 - 32},
        {-0.01f, 0.0f, 2047.99f, 359.0f, 720.0f, 0, 0, 65535, 255, 0},   // toward zero, then the low bits
        {nan, nan, nan, nan, nan, 0, 0, 0, 0, 0},
        {1e30f, -1e30f, 1e30f, 1e30f, -1e30f, 0xFFFF, 0, 0xFFFF, 0xFF, 0},
    };
    for (const Case& c : cases) NetworkClient_sendPosition(client.get(), c.x, c.y, c.z, c.yaw, c.pitch);
    NetworkClient_sendSetBlock(client.get(), 300, 2, 65535 + 5, 1, 46);
    NetworkClient_tick(client.get());
    // The handshake, four positions of 10 bytes and one block change of 9.
    ASSERT_TRUE(server.waitReceived(131 + 4 * 10 + 9, 2000));
    Bytes got = server.received();
    std::vector<ClientPacket> packets;
    ASSERT_TRUE(TestPacket_parseClient(got, &packets));
    ASSERT_EQ(packets.size(), 6u);
    for (int i = 0; i < 4; i++) {
        // Packet 0 is the handshake, so the positions are packets 1 to 4 and the block change is
        // packet 5.
        const Bytes& p = packets[1 + i].bytes;
        SCOPED_TRACE(i);
        EXPECT_EQ(p[0], 8);
        EXPECT_EQ(p[1], 255);
        EXPECT_EQ(TestPacket_u16(&p[2]), cases[i].wx);
        EXPECT_EQ(TestPacket_u16(&p[4]), cases[i].wy);
        EXPECT_EQ(TestPacket_u16(&p[6]), cases[i].wz);
        EXPECT_EQ(p[8], cases[i].wyaw);
        EXPECT_EQ(p[9], cases[i].wpitch);
    }
    const Bytes& sb = packets[5].bytes;
    // Coordinates are big-endian and keep their low 16 bits: 300 is 1 * 256 + 44, and 65540 wraps
    // to 4.
    EXPECT_EQ(sb, (Bytes{5, 1, 44, 0, 2, 0, 4, 1, 46}));
}

TEST_F(Connection, QueuedBytesWaitWhileTheSocketIsFullAndLeaveWholeAndInOrder)
{
    TestServer server;
    ASSERT_TRUE(server.listen(4096));
    ASSERT_TRUE(connectTo(server));
    int small = 4096;
    TcpSocket_setSendBuffer(client->socket, small);
    // While the server does not read, the socket buffers fill up and the bytes back up into the
    // client's own queue.
    server.setReading(false);
    // Far more than the socket buffers hold: the queue fills and some packets are dropped whole.
    int sent = 0;
    for (int tick = 0; tick < 400; tick++) {
        // The x coordinate serves as a serial number. 400 ticks of 40 packets reach 16000, well
        // inside 16 bits, so it does not wrap and the order can be checked at the end.
        for (int k = 0; k < 40; k++) NetworkClient_sendSetBlock(client.get(), sent++, tick & 63, 0, 1, 1);
        NetworkClient_tick(client.get());
    }
    EXPECT_TRUE(client->connected);
    EXPECT_GT(client->sendCount, 0);   // the socket would not take it all
#ifndef _WIN32
    // Linux takes each of these small writes whole or not at all; Winsock (Wine's
    // at least) may take part of one, and the queue keeps the rest for later.
    EXPECT_EQ(client->sendCount % 9, 0);
#endif
    server.setReading(true);
    // Ticks until the backlog has drained, so that the packet sent next finds room and cannot be
    // dropped.
    tickUntil([&] { return client->sendCount == 0; }, &server);
    ASSERT_EQ(client->sendCount, 0);
    NetworkClient_sendSetBlock(client.get(), sent++, 0, 0, 1, 1);   // room again: it goes out
    NetworkClient_tick(client.get());
    // Waits for nine bytes beyond those read so far. They may still belong to the backlog, so the
    // pause and the extra pump below collect the rest.
    ASSERT_TRUE(server.waitReceived(server.received().size() + 9, 2000));
    usleep(50000);
    server.pump();

    std::vector<ClientPacket> packets;
    ASSERT_TRUE(TestPacket_parseClient(server.received(), &packets)) << "a packet was cut";
    ASSERT_GT(packets.size(), 1000u);
    // The handshake is among the parsed packets, hence the + 1: equality would mean that nothing
    // was dropped.
    EXPECT_LT(packets.size(), (size_t)sent + 1);   // some were dropped, never cut
    int last = -1;
    for (size_t i = 1; i < packets.size(); i++) {
        ASSERT_EQ(packets[i].id, 5);
        int x = TestPacket_u16(&packets[i].bytes[1]);
        // Strictly rising numbers rule out reordering and duplicates, while gaps are allowed where
        // packets were dropped.
        EXPECT_GT(x, last);
        last = x;
    }
    // The packet sent after the queue had drained must have arrived, and as the last one.
    EXPECT_EQ(last, sent - 1);
}

}  // namespace
