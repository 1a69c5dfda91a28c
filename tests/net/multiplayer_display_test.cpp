// The real game joins the test server: it greets it, receives and shows the
// server's level with the blocks the server sets, sends its position every
// tick, and shows the server's goodbye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/x11_window.h"
#include "support/process.h"
#include "test_server.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

// The server's level: 64 x 32 x 64, stone with grass on top at y = 15.
const int kX = 64, kY = 32, kZ = 64;
const int kRedCloth = 21;

bool isRed(const uint8_t* px) { return px[0] > 140 && px[1] < 80 && px[2] < 80; }

// Red wall pixels in the middle of the frame, and sky above them.
bool showsTheWall(const X11Capture& cap)
{
    int red = 0;
    for (int y = cap.height / 3; y < cap.height * 2 / 3; y += 2)
        for (int x = cap.width / 3; x < cap.width * 2 / 3; x += 2) red += isRed(&cap.rgb[((size_t)y * cap.width + x) * 3]);
    const uint8_t* top = &cap.rgb[((size_t)4 * cap.width + cap.width / 2) * 3];
    bool sky = top[2] > 200 && top[0] < 230;
    return red > 200 && sky;
}

TEST(Multiplayer, TheGameJoinsShowsTheServersLevelAndSendsItsPosition)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    TestServer server;
    ASSERT_TRUE(server.listen());
    ChildProcess game = Process_start(Test_binPath("stonewick"), {"127.0.0.1", std::to_string(server.port()), "Tester"},
                                      {kGameAsan}, Test_gameDir("multiplayer"));
    ASSERT_TRUE(server.accept(60000)) << "the game did not connect";
    server.startPumping();
    ASSERT_TRUE(server.waitReceived(131, 30000)) << "no handshake";
    Bytes hello = server.received();
    EXPECT_EQ(hello[0], 0);
    EXPECT_EQ(hello[1], 7);
    EXPECT_EQ(TestPacket_text(&hello[2]), "Tester");
    EXPECT_EQ(TestPacket_text(&hello[66]), "--");

    Bytes level = TestPacket_levelBytes(TestPacket_flatBlocks(kX, kY, kZ), kX * kY * kZ);
    Bytes s = TestPacket_identification("Test server", "Loading level", 0);
    TestPacket_append(&s, TestPacket_levelTransfer(TestPacket_gzip(level), kX, kY, kZ, 64));
    // The local player at (32, 17.625, 44) looking toward -z, at a red wall the server builds.
    TestPacket_append(&s, TestPacket_spawnPlayer(255, "Tester", 32 * 32, 564, 44 * 32, 0, 0));
    TestPacket_append(&s, TestPacket_spawnPlayer(1, "Alice", 30 * 32, 17 * 32 + 22, 40 * 32, 0, 0));
    for (int x = 24; x <= 40; x++)
        for (int y = 16; y <= 22; y++) TestPacket_append(&s, TestPacket_setBlock(x, y, 34, kRedCloth));
    TestPacket_append(&s, TestPacket_message(255, "Welcome to the test server"));
    server.send(s);

    X11WindowInfo window = X11_findWindow("Stonewick", 30000, game.pid);
    ASSERT_NE(window.id, 0u) << "no game window";
    X11Capture cap;
    bool shown = false;
    for (int attempt = 0; attempt < 600 && !shown; attempt++) {   // up to a minute on a loaded machine
        server.send(TestPacket_move(1, attempt % 20 < 10 ? 4 : -4, 0, 0));
        shown = X11_capture(window.id, &cap) && showsTheWall(cap);
        if (!shown) usleep(100000);
    }
    if (shown) {
        usleep(3000000);   // every chunk compiled, a few frames on
        X11_capture(window.id, &cap);
    }
    std::string shot = Test_tempDir("multiplayer-shot") + "/multiplayer.png";
    X11_writePng(cap, shot);
    EXPECT_TRUE(shown) << "the server's level and wall were not shown; last capture in " << shot;
    printf("capture: %s\n", shot.c_str());

    // A position packet every tick, where the server put the player.
    size_t before = server.received().size();
    usleep(1000000);
    Bytes sent = server.received();
    std::vector<ClientPacket> packets;
    size_t rest = 0;
    TestPacket_parseClient(Bytes(sent.begin() + 131, sent.end()), &packets, &rest);
    int positions = 0;
    for (const ClientPacket& p : packets) {
        ASSERT_EQ(p.id, 8);
        positions++;
    }
    EXPECT_GE((sent.size() - before) / 10, 8u) << "too few position packets in a second";
    ASSERT_GT(positions, 0);
    const Bytes& last = packets.back().bytes;
    EXPECT_EQ(last[1], 255);
    EXPECT_EQ(TestPacket_u16(&last[2]), 32 * 32);
    // The eye 1.62 over the floor it settled on: the server put it 0.005 higher.
    EXPECT_NEAR(TestPacket_u16(&last[4]), 564, 1);
    EXPECT_EQ(TestPacket_u16(&last[6]), 44 * 32);

    server.send(TestPacket_disconnect("Test over"));
    usleep(500000);
    EXPECT_TRUE(server.waitClosed(10000)) << "the game kept the connection";
    ASSERT_TRUE(X11_requestClose(window.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(game, 60000, &out, &err), 0) << err;
    EXPECT_NE(out.find("&eWelcome to the test server"), std::string::npos) << out;
    EXPECT_NE(err.find("Connection lost: Test over"), std::string::npos) << err;
}

TEST(Multiplayer, AServerThatIsNotThereFailsToConnect)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    int port = 0;
    {
        TestServer probe;   // a free port, closed again: nobody listens there
        ASSERT_TRUE(probe.listen());
        port = probe.port();
    }
    ChildProcess game = Process_start(Test_binPath("stonewick"), {"127.0.0.1", std::to_string(port)}, {kGameAsan},
                                      Test_gameDir("multiplayer-down"));
    X11WindowInfo window = X11_findWindow("Stonewick", 30000, game.pid);
    ASSERT_NE(window.id, 0u);
    std::string out, err;
    EXPECT_TRUE(Process_waitForError(game, "Failed to connect: You failed to connect to the server. It's probably down!",
                                     60000, &err))
        << err;
    ASSERT_TRUE(X11_requestClose(window.id));
    EXPECT_EQ(Process_wait(game, 60000, &out, &err), 0) << err;
}

}  // namespace
