// The server against the game's own network client: every packet it writes
// read by the client's codec, the level transfer, joining, the guards on what
// players send, slow clients and leaving.
#include "server_fixture.h"

#include <cstring>
#include <unistd.h>

#include "net/packet.h"
#include "server/server_packets.h"

namespace {

// --- every packet the server writes, as the client reads it ---

struct PacketCase {
    // Shown through SCOPED_TRACE, so a failing check names the packet it belongs to.
    const char* name;
    // Fills the buffer with one packet, its id in the first byte, and returns the packet's length.
    std::function<int(uint8_t*)> write;
    // Runs after the client has handled the packet. The client is the same for the whole table, so
    // a check may rely on what earlier packets left behind.
    std::function<void(TestClient&)> check;
};

TEST(ServerPackets, EachPacketIsReadByTheClientAsWritten)
{
    BlockTypes_init();
    TestClient t;
    t.attachOnly();
    // Small, but large enough to hold the set block case's position (3, 4, 5).
    Level_init(&t.level, 16, 16, 16);
    const uint8_t data[3] = {1, 2, 3};
    // The order matters: player 5 has to be spawned before it can be moved, turned and despawned,
    // each move starts from the position the one before it left, and the disconnect comes last.
    const std::vector<PacketCase> cases = {
        {"identification", [](uint8_t* p) { return ServerPacket_identification(p, "My Server", "Hello there", 100); },
         [](TestClient& c) {
             EXPECT_EQ(c.shown.title, "My Server");
             EXPECT_EQ(c.shown.text, "Hello there");
             EXPECT_EQ(c.player.userType, 100);
         }},
        {"user type", [](uint8_t* p) { return ServerPacket_userType(p, 0); },
         [](TestClient& c) { EXPECT_EQ(c.player.userType, 0); }},
        {"ping", [](uint8_t* p) { return ServerPacket_ping(p); }, [](TestClient&) {}},
        {"level initialize", [](uint8_t* p) { return ServerPacket_levelInitialize(p); },
         [](TestClient& c) { EXPECT_EQ(c.net->levelLength, 0); }},
        {"level data", [&](uint8_t* p) { return ServerPacket_levelData(p, data, 3, 42); },
         [](TestClient& c) {
             EXPECT_EQ(c.shown.percents.back(), 42);
             EXPECT_EQ(c.net->levelLength, 3);
         }},
        {"set block", [](uint8_t* p) { return ServerPacket_setBlock(p, 3, 4, 5, BLOCK_GLASS); },
         [](TestClient& c) { EXPECT_EQ(Level_getTile(&c.level, 3, 4, 5), BLOCK_GLASS); }},
        {"spawn self",
         [](uint8_t* p) { return ServerPacket_spawnPlayer(p, SERVER_SELF_ID, "me", 80, 320, 112, 64, 0); },
         [](TestClient& c) {
             // Positions count in 32nds of a block and angles in 256ths of a turn: 80 / 32 = 2.5
             // gives column 2, 320 / 32 = 10, 112 / 32 = 3.5, and a yaw of 64 is a quarter turn,
             // 90 degrees.
             EXPECT_EQ(c.level.xSpawn, 2);
             EXPECT_EQ(c.level.ySpawn, 10);
             EXPECT_FLOAT_EQ(c.player.e.z, 3.5f);
             EXPECT_FLOAT_EQ(c.player.e.yRot, 90.0f);
         }},
        {"spawn other", [](uint8_t* p) { return ServerPacket_spawnPlayer(p, 5, "Alice", 3200, 1046, 3200, 0, 0); },
         [](TestClient& c) {
             NetworkPlayer* a = c.remote(5);
             ASSERT_NE(a, nullptr);
             EXPECT_STREQ(a->name, "Alice");
             EXPECT_FLOAT_EQ(a->e.x, 100.0f);
             // The client takes 22 units off another player's height, so 1046 becomes 1024, which
             // is 32 blocks.
             EXPECT_FLOAT_EQ(a->e.y, (1046 - 22) / 32.0f);
         }},
        {"position", [](uint8_t* p) { return ServerPacket_position(p, 5, 3232, 1046, 3200, 0, 0); },
         [](TestClient& c) { EXPECT_EQ(c.remote(5)->lastX, 3232); }},
        {"move and turn", [](uint8_t* p) { return ServerPacket_moveRotate(p, 5, -128, 127, 16, 64, 0); },
         [](TestClient& c) {
             // Relative moves add to the last position, here by the two ends of a signed byte:
             // 3232 - 128 = 3104 for x and 1024 + 127 = 1151 for y. z goes from 3200 to 3216, and
             // the next case takes the 16 off again.
             EXPECT_EQ(c.remote(5)->lastX, 3232 - 128);
             EXPECT_EQ(c.remote(5)->lastY, 1046 - 22 + 127);
             EXPECT_EQ(c.remote(5)->lastZ, 3216);
         }},
        {"move", [](uint8_t* p) { return ServerPacket_move(p, 5, 1, -1, -16); },
         [](TestClient& c) { EXPECT_EQ(c.remote(5)->lastZ, 3200); }},
        {"turn", [](uint8_t* p) { return ServerPacket_rotate(p, 5, 192, 32); },
         [](TestClient& c) {
             // The turn is queued as a move record. The queue is a ring, so its newest record lies
             // count - 1 places after the head, wrapped at the capacity.
             const MoveQueue& q = c.remote(5)->moves;
             const MoveRecord& last = q.records[(q.head + q.count - 1) % MOVE_QUEUE_CAPACITY];
             // The yaw goes through the client's own conversion for remote players, while the
             // pitch is plain: 32 / 256 of a turn is 45 degrees.
             EXPECT_FLOAT_EQ(last.yRot, Packet_remoteYaw(192));
             EXPECT_FLOAT_EQ(last.xRot, 45.0f);
         }},
        {"message", [](uint8_t* p) { return ServerPacket_message(p, 5, "Alice: hi"); },
         [](TestClient& c) { EXPECT_EQ(c.shown.chat.back(), "Alice: hi"); }},
        {"server message", [](uint8_t* p) { return ServerPacket_message(p, SERVER_SELF_ID, "Bob joined the game"); },
         [](TestClient& c) { EXPECT_EQ(c.shown.chat.back(), "&eBob joined the game"); }},
        {"despawn", [](uint8_t* p) { return ServerPacket_despawnPlayer(p, 5); },
         [](TestClient& c) { EXPECT_EQ(c.remote(5), nullptr); }},
        {"disconnect", [](uint8_t* p) { return ServerPacket_disconnect(p, "Server stopped"); },
         [](TestClient& c) {
             // One error over the whole table also means that no packet before this one made the
             // client report any.
             ASSERT_EQ(c.shown.errors.size(), 1u);
             EXPECT_EQ(c.shown.errors[0].first, "Connection lost");
             EXPECT_EQ(c.shown.errors[0].second, "Server stopped");
         }},
    };
    for (const PacketCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        // The room beyond the longest packet keeps p[n] inside the array even when n is
        // PACKET_MAX_LENGTH.
        uint8_t p[PACKET_MAX_LENGTH + 16];
        // A known fill, so that a byte written after the packet's end shows up as a change.
        memset(p, 0xAA, sizeof p);
        int n = pc.write(p);
        // An assert rather than an expect, because the id is the index into packetLengths on the
        // next line.
        ASSERT_LT(p[0], PACKET_ID_COUNT);
        EXPECT_EQ(n, packetLengths[p[0]]);
        EXPECT_EQ(p[n], 0xAA);  // nothing written past the packet
        // The bytes go straight to the client's handler without a socket, so each check sees the
        // effect of exactly one more packet.
        NetworkClient_handlePacket(t.net.get(), p);
        pc.check(t);
    }
}

TEST(ServerPackets, TheLevelTransferPacketsFinishedByTheFinalizeInstallTheLevel)
{
    // The finalize's sizes: x, then the vertical one, then z.
    uint8_t p[PACKET_MAX_LENGTH];
    // Three different sizes, so that two fields written in the wrong order would be noticed.
    ServerPacket_levelFinalize(p, 64, 16, 32);
    // The fields start after the id byte and take two bytes each, hence the offsets 1, 3 and 5.
    EXPECT_EQ(Packet_readU16(p + 1), 64);
    EXPECT_EQ(Packet_readU16(p + 3), 16);
    EXPECT_EQ(Packet_readU16(p + 5), 32);
    // A data chunk never claims more than its field holds.
    uint8_t data[2000] = {};
    // Asks for 2000 bytes, more than one chunk carries; the length field must then read
    // LEVEL_CHUNK_BYTES and not 2000.
    ServerPacket_levelData(p, data, 2000, 100);
    EXPECT_EQ(Packet_readU16(p + 1), LEVEL_CHUNK_BYTES);
}

// --- joining and the level transfer ---

// A level that compresses badly, so its transfer takes many chunks and ticks.
class BigTransfer : public ServerTest {
protected:
    void makeLevel(Level* level) override
    {
        flatLevel(level, 64, 64, 32);
        Random r;
        // A fixed seed gives the same blocks, and so the same transfer, on every run.
        Random_setSeed(&r, 7);
        // A layer is 64 * 64 blocks and the layers follow each other upwards, so this fills
        // heights 8 to 23. Stone takes a third of the cells, and air and glass share the rest
        // evenly.
        for (int i = 8 * 64 * 64; i < 24 * 64 * 64; i++)
            level->blocks[i] = Random_nextInt(&r, 3) == 0 ? BLOCK_STONE
                               : Random_nextInt(&r, 2)    ? BLOCK_AIR
                                                          : BLOCK_GLASS;
        // The blocks were written straight into the array, which leaves the light depths out of
        // date, so they are worked out again for all 64 x 64 columns.
        Level_calcLightDepths(level, 0, 0, 64, 64);
    }
};

TEST_F(BigTransfer, TheLevelArrivesInChunksWithRisingPercentsAndTheClientInstallsIt)
{
    TestClient* a = join("alice");
    // A block changed while the level is on its way reaches the player after it.
    bool changed = false;
    // The condition runs once per round, so it can also act in the middle of the transfer. By the
    // third percentage part of the level has already been sent, and the flag keeps the change to a
    // single one.
    ASSERT_TRUE(runUntil([&] {
        if (!changed && a->shown.percents.size() > 2) {
            Level_setTileNotifyAllOffline(&server.world->level, 5, 30, 5, BLOCK_METAL_1);
            changed = true;
        }
        return a->hasLevel();
    }));
    // The wait above ends as soon as the level is installed; these extra rounds let the change
    // that was held back arrive too.
    settle(5);
    EXPECT_EQ(a->shown.title, "Stonewick server");
    EXPECT_EQ(a->shown.installs, 1);
    // Shows that the transfer really was split up; with one or two chunks the order below would
    // prove little.
    ASSERT_GT(a->shown.percents.size(), 8u);
    // Equal neighbours count as sorted, so several chunks may report the same percentage.
    EXPECT_TRUE(std::is_sorted(a->shown.percents.begin(), a->shown.percents.end()));
    EXPECT_LE(a->shown.percents.back(), 100);
    ASSERT_EQ(a->level.width, 64);
    ASSERT_EQ(a->level.height, 64);
    ASSERT_EQ(a->level.depth, 32);
    // Had the level arrived before a third percentage, no change would have been made during the
    // transfer and the comparisons below would test something else.
    EXPECT_TRUE(changed);
    // Compares every block, so it covers the transfer as well as the change made during it.
    EXPECT_EQ(memcmp(a->level.blocks, server.world->level.blocks, 64 * 64 * 32), 0);
    EXPECT_EQ(Level_getTile(&a->level, 5, 30, 5), BLOCK_METAL_1);
    // The player stands at the server's spawn.
    EXPECT_EQ(a->level.xSpawn, server.world->level.xSpawn);
    EXPECT_EQ(a->level.zSpawn, server.world->level.zSpawn);
    // A player stands in the middle of the spawn column, half a block from its edge.
    EXPECT_FLOAT_EQ(a->player.e.x, server.world->level.xSpawn + 0.5f);
}

using Joining = ServerTest;

TEST_F(Joining, PlayersSeeEachOtherMoveAndChatAndLeave)
{
    TestClient* a = joinAndPlay("alice");
    // Placed by the server with its feet on the grass (whose top is at 8).
    EXPECT_NEAR(a->player.e.y - 1.62f, 8.0f, 0.02f);
    TestClient* b = joinAndPlay("bob");
    // Ids follow the order of joining: alice is 0 and bob is 1. Each client learns of the other in
    // its own time, so both are waited for.
    ASSERT_TRUE(runUntil([&] { return a->remote(1) && b->remote(0); }));
    EXPECT_STREQ(a->remote(1)->name, "bob");
    EXPECT_STREQ(b->remote(0)->name, "alice");
    EXPECT_EQ(a->shown.chat.back(), "&ebob joined the game");

    // Small steps go as relative moves, a jump across the level as a position.
    for (float dx : {0.25f, 0.5f, 20.0f}) {
        // In 32nds of a block the steps are 8, 16 and 640. The first two fit the signed byte of a
        // relative move, the last is far beyond its 127.
        Entity_setPos(&a->player.e, a->player.e.x + dx, a->player.e.y, a->player.e.z);
        a->player.e.yRot = 90.0f;
        float want = a->player.e.x;
        ASSERT_TRUE(runUntil([&] {
            NetworkPlayer* r = b->remote(0);
            // An empty queue means that the remote player has finished gliding to its place. The
            // tolerance is a little more than one unit of the protocol, 1 / 32 = 0.03125.
            return r && r->moves.count == 0 && std::abs(r->e.x - want) < 0.04f;
        })) << dx;
    }
    // 90 degrees travels as the byte 64, a quarter of 256, and is turned back by the conversion
    // the client uses for remote players.
    EXPECT_NEAR(b->remote(0)->e.yRot, Packet_remoteYaw((uint8_t)64), 0.01f);
    // Relayed 22 units up, lowered as much by the game: the other player's
    // position is alice's eye, and its body is drawn down to her feet.
    EXPECT_NEAR(b->remote(0)->e.y, a->player.e.y, 1.0f / 32.0f);

    NetworkClient_sendMessage(b->net.get(), "hello there");
    ASSERT_TRUE(runUntil([&] { return !a->shown.chat.empty() && a->shown.chat.back() == "bob: hello there"; }));
    // The sender gets its own line back as well, with the name the server put in front.
    EXPECT_EQ(b->shown.chat.back(), "bob: hello there");

    NetworkClient_close(b->net.get());
    // Two separate effects of the closed connection: alice's client drops the remote player and
    // the server stops counting it.
    ASSERT_TRUE(runUntil([&] { return a->remote(1) == nullptr && Server_playerCount(&server) == 1; }));
    EXPECT_EQ(a->shown.chat.back(), "&ebob left the game");
    // A slot that was used holds no memory once its player is gone.
    ASSERT_TRUE(runUntil([&] {
        // Slots still in use are passed over, since alice's may rightly hold a queue.
        for (const ServerClient* c : server.clients)
            if (c->state == CLIENT_FREE && (c->sendQueue || c->deferred || c->snapshot)) return false;
        return true;
    }));
}

TEST_F(Joining, ASecondPlayerWithTheSameNameIsRefusedAndTheFirstPlaysOn)
{
    TestClient* a = joinAndPlay("alice");
    // The same as the others see it: case and colour codes aside.
    for (const char* name : {"alice", "ALICE", "&ealice", "al&cice"}) {
        // The last two names reduce to alice once their codes are taken out: &e in front, and &c
        // in the middle of al&cice, which leaves al and ice.
        TestClient* dup = join(name);
        ASSERT_TRUE(runUntil([&] { return !dup->connected(); })) << name;
        ASSERT_EQ(dup->shown.errors.size(), 1u);
        EXPECT_EQ(dup->shown.errors[0].second, "Name already in use");
        // The refusal comes before any level is installed.
        EXPECT_FALSE(dup->hasLevel());
    }
    // Gives the server time to act on the first player by mistake before that player is checked.
    settle();
    EXPECT_TRUE(a->connected());
    EXPECT_EQ(Server_playerCount(&server), 1);
}

// A connection without a socket: what it is sent stays queued for the test.
static std::vector<std::vector<uint8_t>> takePackets(ServerClient* c)
{
    // As large as the whole send queue, so a single call can empty it.
    std::vector<uint8_t> bytes(SERVER_SEND_CAPACITY);
    int n = Server_takeQueued(c, bytes.data(), (int)bytes.size());
    std::vector<std::vector<uint8_t>> out;
    // Packets carry no length of their own: each step looks up the length that belongs to the id
    // at pos and skips that far. The queue must therefore hold whole packets.
    for (int pos = 0; pos < n; pos += packetLengths[bytes[(size_t)pos]])
        out.emplace_back(bytes.begin() + pos, bytes.begin() + pos + packetLengths[bytes[(size_t)pos]]);
    return out;
}

// The name's bytes as they are (a NUL included), padded with spaces.
static std::vector<uint8_t> identification(const std::string& name, int version = PROTOCOL_VERSION)
{
    std::vector<uint8_t> p(131, 0);
    p[0] = PACKET_IDENTIFICATION;
    p[IDENTIFICATION_VERSION] = (uint8_t)version;
    // The spaces go in first and the name over them, so whatever the name leaves free stays
    // padded.
    memset(p.data() + IDENTIFICATION_NAME, ' ', PACKET_TEXT_LENGTH);
    // The string's own size is used, not the place of its first NUL, so the bytes after a NUL are
    // sent too. A name longer than the field is cut to fit.
    memcpy(p.data() + IDENTIFICATION_NAME, name.data(), std::min(name.size(), (size_t)PACKET_TEXT_LENGTH));
    Packet_writeText(p.data() + IDENTIFICATION_MOTD, "--");
    return p;
}

TEST_F(Joining, BadNamesAnOldProtocolAndAFullServerAreToldWhy)
{
    struct Case {
        // A std::string because some names contain NULs, where a C string would end early.
        std::string name;
        int version;
        const char* reason;
    };
    // The first eight have the right version and a bad name: empty, 17 characters where 16 is the
    // limit, a control character, bytes outside ASCII, NULs inside and at the end, DEL, and a bare
    // colour code. The last turns this round, with a name of 16 characters that is accepted
    // further down, so the version alone is at fault.
    const Case cases[] = {
        {"", 7, "Invalid name"},
        {"seventeen_chars__", 7, "Invalid name"},
        {"tab\there", 7, "Invalid name"},
        {"caf\xc3\xa9", 7, "Invalid name"},
        {std::string("ab\0cd", 5), 7, "Invalid name"},
        {std::string("ab\0\0\0", 5), 7, "Invalid name"},
        {"a\x7f", 7, "Invalid name"},
        {"&e", 7, "Invalid name"},  // shown as nothing
        {"sixteen_chars___", 6, "Wrong protocol version"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without a socket the test plays the network itself: it hands bytes to Server_receive and
        // reads the answer from the queue.
        ServerClient* c = Server_addClient(&server, TCP_INVALID, "test");
        ASSERT_NE(c, nullptr);
        std::vector<uint8_t> p = identification(k.name, k.version);
        Server_receive(&server, c, p.data(), (int)p.size());
        auto packets = takePackets(c);
        // The reason is all the client gets; no part of a welcome is queued before it.
        ASSERT_EQ(packets.size(), 1u);
        ASSERT_EQ(packets[0][0], PACKET_DISCONNECT);
        // 64 characters of text and the ending NUL.
        char reason[65];
        Packet_readText(packets[0].data() + 1, reason);
        EXPECT_STREQ(reason, k.reason);
        // takePackets has emptied the queue, so nothing is left to deliver and one tick is enough
        // to free the slot.
        Server_tick(&server);
        EXPECT_EQ(c->state, CLIENT_FREE);
    }
    // Sixteen printable characters are a name; the fifth player finds the server full.
    std::vector<ServerClient*> joined;
    for (const char* name : {"sixteen_chars___", "b", "c", "d", "e"}) {
        ServerClient* c = Server_addClient(&server, TCP_INVALID, "test");
        std::vector<uint8_t> p = identification(name);
        Server_receive(&server, c, p.data(), (int)p.size());
        joined.push_back(c);
    }
    // Receiving the identification is enough to move a client on to loading; no tick is needed in
    // between.
    for (int i = 0; i < 4; i++) EXPECT_EQ(joined[(size_t)i]->state, CLIENT_LOADING);
    auto packets = takePackets(joined[4]);
    ASSERT_EQ(packets.size(), 1u);
    char reason[65];
    Packet_readText(packets[0].data() + 1, reason);
    EXPECT_STREQ(reason, "The server is full!");
}

TEST_F(Joining, UnidentifiedConnectionsHaveAQuotaOfTheirOwn)
{
    std::vector<ServerClient*> waiting;
    // These connections send nothing, so each stays unidentified and takes up one place of the
    // quota.
    for (int i = 0; i < SERVER_UNIDENTIFIED_QUOTA; i++) {
        waiting.push_back(Server_addClient(&server, TCP_INVALID, "idle"));
        ASSERT_NE(waiting.back(), nullptr) << i;
    }
    // Full, and none has waited long enough to be sent away.
    EXPECT_EQ(Server_addClient(&server, TCP_INVALID, "one more"), nullptr);
    // One that identifies leaves the quota and makes room.
    std::vector<uint8_t> p = identification("alice");
    // Handled within the call: the client is loading straight afterwards and no longer counts as
    // unidentified.
    Server_receive(&server, waiting[0], p.data(), (int)p.size());
    EXPECT_EQ(waiting[0]->state, CLIENT_LOADING);
    EXPECT_NE(Server_addClient(&server, TCP_INVALID, "one more"), nullptr);
}

TEST_F(Joining, AFullUnidentifiedQuotaMakesRoomFromTheAddressHoldingMost)
{
    // One connection from elsewhere, the oldest of all, then a flood from one address.
    ServerClient* other = Server_addClient(&server, TCP_INVALID, "10.0.0.2:1000");
    // Together with the one from elsewhere these fill the quota exactly. They share an address and
    // differ in the port, so the port must not count when connections are grouped.
    std::vector<ServerClient*> flood;
    for (int i = 1; i < SERVER_UNIDENTIFIED_QUOTA; i++)
        flood.push_back(Server_addClient(&server, TCP_INVALID, ("10.0.0.1:" + std::to_string(2000 + i)).c_str()));
    // All have waited their chance (the flood's first a little less than the other).
    other->connectedMillis -= 2 * SERVER_IDENTIFY_GRACE_MILLIS;
    // Moving the connection times back stands in for waiting out the grace time.
    for (ServerClient* c : flood) c->connectedMillis -= SERVER_IDENTIFY_GRACE_MILLIS + 100;
    // Makes this one the oldest of the flood, so it is known which of them has to go.
    flood[0]->connectedMillis -= 50;
    ASSERT_NE(Server_addClient(&server, TCP_INVALID, "10.0.0.3:3000"), nullptr);
    // It has waited longest of all, yet it stays, because its address holds one connection and the
    // flood's address holds the rest.
    EXPECT_EQ(other->state, CLIENT_IDENTIFYING);
    EXPECT_EQ(flood[0]->state, CLIENT_CLOSING);  // told "Took too long to identify"
    for (size_t i = 1; i < flood.size(); i++) EXPECT_EQ(flood[i]->state, CLIENT_IDENTIFYING);
}

// Reads from a raw socket until a whole disconnect packet is in or the time is up; its reason, or "".
static std::string disconnectReason(int socket, int timeoutMillis)
{
    std::vector<uint8_t> got;
    for (int64_t until = Clock_millis() + timeoutMillis; Clock_millis() < until;) {
        uint8_t buf[256];
        TcpWaitEntry e{socket, true, false, false, false};
        // Waits 50 milliseconds at most, so that the loop looks at the clock again even when
        // nothing arrives.
        TcpWait_any(&e, 1, 50);
        int n = TcpSocket_receive(socket, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
        // A disconnect is 65 bytes, the id and 64 of text. TCP may deliver them in pieces, which
        // is why they are collected in got first.
        if (got.size() >= 65 && got[0] == PACKET_DISCONNECT) {
            char reason[65];
            Packet_readText(got.data() + DISCONNECT_REASON, reason);
            return reason;
        }
        // A negative count ends the reading, while zero means nothing has come yet and goes round
        // again. The check stands after the packet's, so bytes already collected are looked at
        // first.
        if (n < 0) break;
    }
    return "";
}

TEST_F(Joining, ConnectionsThatNeverIdentifyDoNotKeepAPlayerOut)
{
    // The whole quota taken by connections that say nothing.
    std::vector<int> idle;
    for (int i = 0; i < SERVER_UNIDENTIFIED_QUOTA; i++) idle.push_back(TcpSocket_connect("127.0.0.1", port, 5000));
    // The server has to have taken in every idle connection before alice comes, or she would
    // simply find a free place.
    ASSERT_TRUE(runUntil([&] {
        int n = 0;
        for (const ServerClient* c : server.clients) n += c->state == CLIENT_IDENTIFYING;
        return n == SERVER_UNIDENTIFIED_QUOTA;
    }));
    // A player still gets in, and the idle connection sent away for it is told why.
    TestClient* a = joinAndPlay("alice");
    EXPECT_TRUE(a->connected());
    EXPECT_EQ(Server_playerCount(&server), 1);
    // The idle connections share one address, so the one that connected first makes room.
    EXPECT_EQ(disconnectReason(idle[0], 5000), "Took too long to identify");
    for (int s : idle) TcpSocket_close(s);
}

TEST_F(Joining, AConnectionRefusedForAFullServerIsToldWhy)
{
    // Four players are this server's limit, so the next one is refused.
    for (const char* name : {"a", "b", "c", "d"}) joinAndPlay(name);
    TestClient* late = join("late");
    ASSERT_TRUE(runUntil([&] { return !late->connected(); }));
    ASSERT_EQ(late->shown.errors.size(), 1u);
    EXPECT_EQ(late->shown.errors[0].second, "The server is full!");
    EXPECT_EQ(Server_playerCount(&server), 4);
    // Its slot was given back at once: nothing left holding it.
    int used = 0;
    // Every state other than free is counted, so a slot that was still closing would show up here.
    for (const ServerClient* c : server.clients) used += c->state != CLIENT_FREE;
    EXPECT_EQ(used, 4);
}

TEST_F(Joining, PlayersJoiningTogetherShareOneCompressedLevel)
{
    auto identify = [&](const char* name) {
        ServerClient* c = Server_addClient(&server, TCP_INVALID, "test");
        std::vector<uint8_t> p = identification(name);
        Server_receive(&server, c, p.data(), (int)p.size());
        return c;
    };
    auto allPlaying = [&](const std::vector<ServerClient*>& cs) {
        return runUntil([&] {
            bool all = true;
            for (ServerClient* c : cs) {
                // Without a socket nothing else empties the queue, and the level would stop
                // arriving once it was full. The null buffer throws the bytes away.
                Server_takeQueued(c, nullptr, SERVER_SEND_CAPACITY);
                all = all && c->state == CLIENT_PLAYING;
            }
            return all;
        });
    };
    // Both identify before the server ticks, so they wait for the level at the same time.
    std::vector<ServerClient*> joining = {identify("a"), identify("b")};
    ASSERT_TRUE(allPlaying(joining));
    EXPECT_EQ(server.snapshotsMade, 1);
    // The level unchanged: a later player gets the same copy.
    ServerClient* c = identify("c");
    ASSERT_TRUE(allPlaying({c}));
    EXPECT_EQ(server.snapshotsMade, 1);
    // Changed: a new copy.
    Level_setTileNotifyAllOffline(&server.world->level, 3, 8, 3, BLOCK_GLASS);
    ServerClient* d = identify("d");
    ASSERT_TRUE(allPlaying({d}));
    EXPECT_EQ(server.snapshotsMade, 2);
}

// More players than the unidentified quota, all joining at once.
class Crowd : public ServerTest {
protected:
    int maxPlayers() const override { return 2 * SERVER_UNIDENTIFIED_QUOTA; }
};

TEST_F(Crowd, EveryoneJoiningAtOnceGetsInAndSeesTheOthers)
{
    const int n = 2 * SERVER_UNIDENTIFIED_QUOTA;
    // Joins without waiting for one another, so there are twice as many connections as may be
    // unidentified at a time.
    for (int i = 0; i < n; i++) join(("p" + std::to_string(i)).c_str());
    ASSERT_TRUE(runUntil([&] {
        // A client does not count itself among the remote players, so it should know of n - 1.
        for (auto& c : clients)
            if (!c->hasLevel() || c->net->activeCount != n - 1) return false;
        return true;
    }));
    EXPECT_EQ(Server_playerCount(&server), n);
    // No errors means that nobody was turned away while the quota was crowded.
    for (auto& c : clients) EXPECT_TRUE(c->shown.errors.empty());
}

// --- what players send ---

// Water and lava sealed in the stone, so that they stay where they are.
enum { WATER_X = 20, LAVA_X = 24, LIQUID_Y = 6, LIQUID_Z = 20 };

class SetBlocks : public ServerTest {
protected:
    void makeLevel(Level* level) override
    {
        flatLevel(level);
        // The cast gives both values of the list the type int, since WATER_X alone has the enum's
        // type and the loop could not deduce one. The first water is for the refused destroy, the
        // second, two blocks on, for glass placed into it.
        for (int x : {(int)WATER_X, WATER_X + 2}) Level_setTileNotifyAllOffline(level, x, LIQUID_Y, LIQUID_Z, BLOCK_STILL_WATER);
        Level_setTileNotifyAllOffline(level, LAVA_X, LIQUID_Y, LIQUID_Z, BLOCK_STILL_LAVA);
    }

    // Sends a set-block as the game does: the packet, then the change in its own level.
    static void place(TestClient* c, int x, int y, int z, int mode, int id)
    {
        NetworkClient_sendSetBlock(c->net.get(), x, y, z, mode, id);
        // Changes the sender's copy without waiting for an answer, so after a refusal the server
        // has something to put right. Any mode but 0 places the block here, which covers the case
        // with a mode of 2.
        Level_setTileNotifyAll(&c->level, x, y, z, mode ? id : 0);
    }
};

struct EditCase {
    const char* what;
    // A mode of 0 destroys and 1 places. A destroy carries an id as well, which must not matter.
    int x, y, z, mode, id;
};

TEST_F(SetBlocks, RefusedEditsAreNotBroadcastAndArePutRightForTheSender)
{
    TestClient* a = joinAndPlay("alice");
    TestClient* b = joinAndPlay("bob");
    // The level is 32 x 32 x 16, so x = 32 and y = 16 are the first positions outside it. The
    // ground's top is at 8, so (3, 8, 3) is air, and the edits there can be refused for their
    // block or mode but not for what is in the way.
    const EditCase refused[] = {
        {"outside the level", 32, 8, 3, 1, BLOCK_STONE},
        {"above the level", 3, 16, 3, 1, BLOCK_STONE},
        {"base rock placed", 3, 8, 3, 1, BLOCK_BASE_ROCK},
        {"water placed", 3, 8, 3, 1, BLOCK_WATER},
        {"lava placed", 3, 8, 3, 1, BLOCK_STILL_LAVA},
        {"an id without a block", 3, 8, 3, 1, 60},
        {"a mode of 2", 3, 8, 3, 2, BLOCK_STONE},
        {"base rock destroyed", 3, 0, 3, 0, BLOCK_STONE},
        {"placed onto base rock", 4, 0, 4, 1, BLOCK_STONE},
        {"placed onto stone", 5, 5, 5, 1, BLOCK_GLASS},
        {"placed onto grass", 6, 7, 6, 1, BLOCK_GLASS},
        {"water destroyed", WATER_X, LIQUID_Y, LIQUID_Z, 0, BLOCK_STONE},
        {"lava destroyed", LAVA_X, LIQUID_Y, LIQUID_Z, 0, 0},
    };
    std::vector<int> before;
    // All are read before the first edit is sent, because several cases share one position.
    for (const EditCase& k : refused) before.push_back(Level_getTile(&server.world->level, k.x, k.y, k.z));
    for (const EditCase& k : refused) place(a, k.x, k.y, k.z, k.mode, k.id);
    // A refusal gives the other player no event to wait for, so a fixed number of rounds has to
    // pass instead.
    settle(30);
    for (size_t i = 0; i < std::size(refused); i++) {
        const EditCase& k = refused[i];
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Level_getTile(&server.world->level, k.x, k.y, k.z), before[i]);
        EXPECT_EQ(Level_getTile(&b->level, k.x, k.y, k.z), before[i]);  // not broadcast
        EXPECT_EQ(Level_getTile(&a->level, k.x, k.y, k.z), before[i]);  // put right
    }
    EXPECT_TRUE(a->connected());
    // The whole level is compared, in case a refused edit changed a block other than its own.
    EXPECT_EQ(memcmp(a->level.blocks, server.world->level.blocks, 32 * 32 * 16), 0);
}

TEST_F(SetBlocks, ADestroyIsTakenWhateverBlockIdItCarries)
{
    TestClient* a = joinAndPlay("alice");
    TestClient* b = joinAndPlay("bob");
    // The game sends the hotbar's id with a destroy: an empty slot, anything.
    const EditCase accepted[] = {
        {"destroyed with id 0", 4, 6, 4, 0, 0},
        {"destroyed with id -1", 6, 6, 4, 0, 255},
        {"destroyed with an id without a block", 8, 6, 4, 0, 60},
        {"destroyed with base rock's id", 10, 6, 4, 0, BLOCK_BASE_ROCK},
        {"destroyed with TNT's id", 12, 6, 4, 0, BLOCK_TNT},
        {"glass placed into water", WATER_X + 2, LIQUID_Y, LIQUID_Z, 1, BLOCK_GLASS},
        {"glass placed into the air", 4, 8, 4, 1, BLOCK_GLASS},
    };
    for (const EditCase& k : accepted) place(a, k.x, k.y, k.z, k.mode, k.id);
    // Waits on bob's copy, which can change through the server alone; alice has already made the
    // edits in hers.
    ASSERT_TRUE(runUntil([&] {
        for (const EditCase& k : accepted)
            if (Level_getTile(&b->level, k.x, k.y, k.z) != (k.mode ? k.id : 0)) return false;
        return true;
    }));
    // The id sent with a destroy must leave no trace: the expected block is 0 whatever the id was.
    for (const EditCase& k : accepted) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Level_getTile(&server.world->level, k.x, k.y, k.z), k.mode ? k.id : 0);
    }
    EXPECT_EQ(memcmp(a->level.blocks, server.world->level.blocks, 32 * 32 * 16), 0);
}

// A behaviour of the test's own: a scheduled tick of a sponge puts glass on it.
static void glassOnTop(const BlockType*, Level* level, int x, int y, int z)
{
    Level_setTileNotifyAllOffline(level, x, y + 1, z, BLOCK_GLASS);
}

TEST_F(SetBlocks, TheLevelTicksAndEveryChangeItMakesReachesThePlayers)
{
    TestClient* a = joinAndPlay("alice");
    BlockType* sponge = blockTypes[BLOCK_SPONGE];
    // The block types are shared by the whole process, so the sponge is put back afterwards for
    // the tests that follow.
    BlockType saved = *sponge;
    sponge->update = glassOnTop;
    // Placing the sponge schedules its tick, and that tick then runs update, so the glass comes
    // from the level's own ticking and not from the placing.
    sponge->onAdded = [](const BlockType* t, Level* level, int x, int y, int z) {
        Level_scheduleTick(level, x, y, z, t->id);
    };
    place(a, 10, 8, 10, 1, BLOCK_SPONGE);
    // The result is kept and asserted after the sponge is restored, since a failed assert leaves
    // the test at once and would skip the restoring.
    bool seen = runUntil([&] { return Level_getTile(&a->level, 10, 9, 10) == BLOCK_GLASS; }, 10000);
    *sponge = saved;
    ASSERT_TRUE(seen);
    // The glass belongs at height 9, one above the sponge placed at 8.
    EXPECT_EQ(Level_getTile(&server.world->level, 10, 9, 10), BLOCK_GLASS);
    EXPECT_EQ(memcmp(a->level.blocks, server.world->level.blocks, 32 * 32 * 16), 0);
}

TEST_F(SetBlocks, SandPlacedInTheAirFallsOnTheServerAndEveryoneSeesItLand)
{
    TestClient* a = joinAndPlay("alice");
    TestClient* b = joinAndPlay("bob");
    place(a, 10, 12, 10, 1, BLOCK_SAND);
    // The ground's top is at 8, so sand let go at 12 falls through 11, 10 and 9 and comes to rest
    // at 8.
    ASSERT_TRUE(runUntil([&] { return Level_getTile(&b->level, 10, 8, 10) == BLOCK_SAND; }, 10000));
    settle(5);
    EXPECT_EQ(Level_getTile(&b->level, 10, 12, 10), 0);
    // Alice put the sand into her own copy when she placed it, so its leaving has to reach her as
    // well.
    EXPECT_EQ(Level_getTile(&a->level, 10, 12, 10), 0);
    EXPECT_EQ(Level_getTile(&a->level, 10, 8, 10), BLOCK_SAND);
}

TEST_F(Joining, AnUnknownPacketIdDisconnectsOnlyItsSender)
{
    TestClient* a = joinAndPlay("alice");
    TestClient* b = joinAndPlay("bob");
    // Bob must have seen alice first, or her absence further down would prove nothing.
    ASSERT_TRUE(runUntil([&] { return b->remote(0) != nullptr; }));
    const uint8_t bad[2] = {200, 0};
    // Queues raw bytes, past the client's own packet writers. An unknown id has no known length,
    // so the bytes after it could not be split into packets.
    ASSERT_TRUE(NetworkClient_queue(a->net.get(), bad, 2));
    ASSERT_TRUE(runUntil([&] { return !a->connected(); }));
    ASSERT_EQ(a->shown.errors.size(), 1u);
    EXPECT_EQ(a->shown.errors[0].second, "Unknown packet id 200");
    ASSERT_TRUE(runUntil([&] { return b->remote(0) == nullptr; }));
    EXPECT_TRUE(b->connected());
    EXPECT_EQ(b->shown.chat.back(), "&ealice left the game");
    EXPECT_EQ(Server_playerCount(&server), 1);
}

TEST_F(Joining, ASlowClientIsDroppedWhileTheOthersPlayOnAndItsQueueStaysBounded)
{
    TestClient* a = joinAndPlay("alice");
    TestClient* b = joinAndPlay("bob");
    TestClient* slow = joinAndPlay("slow");
    // The test's client does not know its slot on the server, so the slot is looked up by the
    // player's name.
    ServerClient* slowOnServer = nullptr;
    for (ServerClient* c : server.clients)
        if (c->state == CLIENT_PLAYING && strcmp(c->name, "slow") == 0) slowOnServer = c;
    ASSERT_NE(slowOnServer, nullptr);
    // Bounded in the kernel as well: its send buffer is fixed, not autotuned.
    int kernelBuffer = TcpSocket_sendBuffer(slowOnServer->socket);
    EXPECT_GE(kernelBuffer, (int)SERVER_SOCKET_SEND_BUFFER);
    // Linux reports twice the size that was asked for, so anything from the size itself to its
    // double is accepted.
    EXPECT_LE(kernelBuffer, 2 * (int)SERVER_SOCKET_SEND_BUFFER);
    // The slow one stops reading; alice talks a lot.
    clients.back()->sendsPositions = false;
    // A limit of a minute, so that the test fails rather than hangs if the client is never
    // dropped.
    int64_t until = Clock_millis() + 60000;
    int sent = 0;
    size_t most = 0;
    // Runs the server, alice and bob by hand and leaves out the slow client's tick, so nothing
    // reads its socket. The kernel's buffers fill first, then its queue on the server.
    while (slowOnServer->state == CLIENT_PLAYING && Clock_millis() < until) {
        for (int i = 0; i < 90; i++)
            NetworkClient_sendMessage(a->net.get(), "a long line of chat to fill the queues up");
        sent += 90;
        Server_service(&server, 0);
        Server_tick(&server);
        // Keeps the fullest the queue was seen after any round, for the check against its
        // capacity.
        most = std::max(most, (size_t)slowOnServer->sendCount);
        a->tick();
        b->tick();
    }
    EXPECT_NE(slowOnServer->state, CLIENT_PLAYING) << sent << " lines";
    EXPECT_LE(most, (size_t)SERVER_SEND_CAPACITY);
    // The others keep playing and hear the end of it.
    NetworkClient_sendMessage(a->net.get(), "last");
    // A line from alice that reaches bob shows that chat still flows after the drop.
    ASSERT_TRUE(runUntil([&] { return !b->shown.chat.empty() && b->shown.chat.back() == "alice: last"; }));
    EXPECT_TRUE(a->connected());
    EXPECT_TRUE(b->connected());
    // The slow player joined third, so its id was 2.
    EXPECT_EQ(b->remote(2), nullptr);
    EXPECT_EQ(Server_playerCount(&server), 2);
    (void)slow;
}

}  // namespace
