// The real game joins the test server: it greets it, receives and shows the
// server's level with the blocks the server sets, sends its position every
// tick, and shows the server's goodbye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "screenshot/x11_window.h"
#include "support/file_bytes.h"
#include "support/game_window.h"
#include "support/level_dump.h"
#include "support/process.h"
#include "support/xdo.h"
#include "test_server.h"
#include "world/block.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

// The server's level: 64 x 32 x 64, stone with grass on top at y = 15.
const int kX = 64, kY = 32, kZ = 64;
const int kRedCloth = 21;

// Red wall pixels in the middle of the frame, and sky above them.
bool showsTheWall(const X11Capture& cap)
{
    int red = GameWindow_countPixels(cap, {cap.width / 3, cap.height / 3, cap.width * 2 / 3, cap.height * 2 / 3},
                                     GameWindow_isRed);
    const uint8_t* top = &cap.rgb[((size_t)4 * cap.width + cap.width / 2) * 3];
    bool sky = top[2] > 200 && top[0] < 230;
    return red > 800 && sky;
}

// The yellow of the server's own newest chat line (GameWindow_chatLinePixels' place).
int serverLinePixels(const X11Capture& cap)
{
    return GameWindow_countPixels(
        cap, {0, cap.height * 211 / 240, cap.width / 2 - 92 * cap.height / 240, cap.height * 221 / 240},
        [](const uint8_t* px) { return px[0] > 200 && px[1] > 200 && px[2] < 120; });
}

TEST(Multiplayer, TheGameJoinsShowsTheServersLevelAndSendsItsPosition)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    TestServer server;
    ASSERT_TRUE(server.listen());
    std::string gameDir = Test_gameDir("multiplayer");
    ChildProcess game = Process_start(Test_binPath("stonewick"), {"127.0.0.1", std::to_string(server.port()), "Tester"},
                                      {kGameAsan}, gameDir);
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
    if (shown) GameWindow_waitForStill(window.id, 60000, &cap);  // every chunk compiled
    std::string shot = Test_tempDir("multiplayer-shot") + "/multiplayer.png";
    X11_writePng(cap, shot);
    EXPECT_TRUE(shown) << "the server's level and wall were not shown; last capture in " << shot;
    printf("capture: %s\n", shot.c_str());

    // A position packet every tick, where the server put the player. The game's
    // clock is the welcome line (yellow, from the server itself): shown from
    // the tick that added it, with the level, for 200 ticks. Once it is gone,
    // 200 positions at the least were sent.
    bool welcomed = GameWindow_waitFor(
        window.id, [](const X11Capture& c) { return serverLinePixels(c) > 100; }, 60000, &cap);
    EXPECT_TRUE(welcomed) << "the server's welcome was not shown";
    bool aged = GameWindow_waitFor(
        window.id, [](const X11Capture& c) { return serverLinePixels(c) < 20; }, 60000, &cap);
    EXPECT_TRUE(aged) << "the welcome line stayed after 200 ticks";
    std::vector<ClientPacket> packets;
    int positions = 0;
    // Sent by then; two seconds for the last ones to reach the test server's
    // reader, in which a game sending every other tick sends only 20 more.
    for (int64_t until = Clock_millis() + 2000; Clock_millis() < until;) {
        Bytes sent = server.received();
        packets.clear();
        size_t rest = 0;
        TestPacket_parseClient(Bytes(sent.begin() + 131, sent.end()), &packets, &rest);
        positions = 0;
        for (const ClientPacket& p : packets) {
            ASSERT_EQ(p.id, 8);
            positions++;
        }
        if (positions >= 200) break;
        usleep(50000);
    }
    EXPECT_GE(positions, 200) << "fewer position packets than the welcome line's 200 ticks";
    ASSERT_GT(positions, 0);
    const Bytes& last = packets.back().bytes;
    EXPECT_EQ(last[1], 255);
    EXPECT_EQ(TestPacket_u16(&last[2]), 32 * 32);
    // The eye 1.62 over the floor it settled on: the server put it 0.005 higher.
    EXPECT_NEAR(TestPacket_u16(&last[4]), 564, 1);
    EXPECT_EQ(TestPacket_u16(&last[6]), 44 * 32);

    server.send(TestPacket_disconnect("Test over"));
    EXPECT_TRUE(server.waitClosed(60000)) << "the game kept the connection";
    ASSERT_TRUE(X11_requestClose(window.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(game, 60000, &out, &err), 0) << err;
    // The record of the chat on standard output, without the colour code.
    EXPECT_NE(out.find("Welcome to the test server"), std::string::npos) << out;
    EXPECT_EQ(out.find('&'), std::string::npos) << out;
    EXPECT_NE(err.find("Connection lost: Test over"), std::string::npos) << err;
    // The server's level stays the server's: nothing was written beside the game.
    EXPECT_NE(access((gameDir + "/level.dat").c_str(), F_OK), 0) << "the server's level was saved as level.dat";
    EXPECT_NE(access((gameDir + "/level.dat.tmp").c_str(), F_OK), 0);
}

// The game joined to the test server on the same 64 x 32 x 64 level, its
// player at (32.5, 16, 44.5) looking along -z at a red wall ten blocks away;
// the test plays the server and the player (xdotool) and reads the window.
class JoinedGame : public ::testing::Test {
protected:
    TestServer server;
    ChildProcess game;
    unsigned long window = 0;
    std::string shots;
    std::string dumpPath;  // the game's copy of the level, written as it quits
    std::string gameDir;
    const std::vector<uint8_t> kOwnLevel{'n', 'o', 't', ' ', 't', 'o', ' ', 'b', 'e', ' ', 't', 'o', 'u', 'c', 'h', 'e', 'd'};

    void join(const std::string& tag)
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
        ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
        shots = Test_tempDir(tag + "-shots");
        dumpPath = shots + "/level-dump";
        ASSERT_TRUE(server.listen());
        // A single-player level.dat in the game's folder, which multiplayer must leave alone.
        gameDir = Test_gameDir(tag);
        ASSERT_TRUE(writeFile(gameDir + "/level.dat", kOwnLevel));
        game = Process_start(Test_binPath("stonewick"), {"127.0.0.1", std::to_string(server.port()), "Tester"},
                             {kGameAsan, "STONEWICK_TEST_LEVEL_DUMP=" + dumpPath}, gameDir);
        ASSERT_TRUE(server.accept(60000)) << "the game did not connect";
        server.startPumping();
        ASSERT_TRUE(server.waitReceived(131, 30000)) << "no handshake";
        Bytes level = TestPacket_levelBytes(TestPacket_flatBlocks(kX, kY, kZ), kX * kY * kZ);
        Bytes s = TestPacket_identification("Test server", "Loading level", 0);
        TestPacket_append(&s, TestPacket_levelTransfer(TestPacket_gzip(level), kX, kY, kZ, 1024));
        TestPacket_append(&s, TestPacket_spawnPlayer(255, "Tester", 32 * 32 + 16, 564, 44 * 32 + 16, 0, 0));
        for (int x = 24; x <= 40; x++)
            for (int y = 16; y <= 22; y++) TestPacket_append(&s, TestPacket_setBlock(x, y, 34, kRedCloth));
        server.send(s);
        window = X11_findWindow("Stonewick", 30000, game.pid).id;
        ASSERT_NE(window, 0u) << "no game window";
        X11Capture cap;
        bool shown = GameWindow_waitFor(window, showsTheWall, 90000, &cap);
        X11_writePng(cap, shots + "/joined.png");
        ASSERT_TRUE(shown) << "the server's level was not shown; capture in " << shots;
        ASSERT_TRUE(Xdo_focus(window));
        ASSERT_TRUE(GameWindow_waitFor(window, GameWindow_hudDrawn, 60000, &cap)) << "no HUD over the level";
        // A second of game time and a still view: the player has settled on
        // the ground, so what a test sees next is its own doing.
        ASSERT_TRUE(GameWindow_ticksPass(window, 20)) << "the game's ticks did not show";
        ASSERT_TRUE(GameWindow_waitForStill(window, 60000, &cap)) << "the view did not come to rest";
    }

    // The server says goodbye and the window is closed; the game's exit status.
    int quit()
    {
        server.send(TestPacket_disconnect("Test over"));
        server.waitClosed(10000);
        if (window) X11_requestClose(window);
        std::string out, err;
        int status = Process_wait(game, 60000, &out, &err);
        EXPECT_EQ(status, 0) << err;
        game = ChildProcess{};
        EXPECT_EQ(readFile(gameDir + "/level.dat"), kOwnLevel) << "multiplayer touched the single-player level.dat";
        EXPECT_NE(access((gameDir + "/level.dat.tmp").c_str(), F_OK), 0);
        return status;
    }

    void TearDown() override
    {
        if (game.pid >= 0) quit();
    }

    // The packets the game sent after its handshake.
    std::vector<ClientPacket> sent()
    {
        Bytes all = server.received();
        std::vector<ClientPacket> packets;
        if (all.size() > 131) TestPacket_parseClient(Bytes(all.begin() + 131, all.end()), &packets);
        return packets;
    }

    // Waits until the game sent a packet that matches; returns it (id -1 if none came).
    ClientPacket waitSent(const std::function<bool(const ClientPacket&)>& matches, int timeoutMillis = 30000)
    {
        int64_t until = Clock_millis() + timeoutMillis;
        do {
            for (const ClientPacket& p : sent())
                if (matches(p)) return p;
            usleep(50000);
        } while (Clock_millis() < until);
        return ClientPacket{-1, {}};
    }
};

// A set-block packet as the game sent it.
struct SetBlock {
    int x, y, z, mode, id;
};
SetBlock setBlockOf(const ClientPacket& p)
{
    return {TestPacket_u16(&p.bytes[1]), TestPacket_u16(&p.bytes[3]), TestPacket_u16(&p.bytes[5]), p.bytes[7],
            p.bytes[8]};
}

// A remote player three blocks ahead on the same ground, seen against the
// wall: its head at the crosshair, its name tag over it, its body below.
struct RemoteView {
    int bodyPixels = 0;  // changed from the empty view, under the crosshair
    int tagPixels = 0;
    double tagX = 0;  // mean column of the tag's pixels
};
RemoteView remoteView(const X11Capture& cap, const X11Capture& empty)
{
    RemoteView v;
    int cx = cap.width / 2, cy = cap.height / 2, unit = cap.height / 480 > 0 ? cap.height / 480 : 1;
    for (int y = cy + 10 * unit; y < cy + 110 * unit; y++)
        for (int x = cx - 30 * unit; x < cx + 30 * unit; x++) {
            size_t i = ((size_t)y * cap.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; c++) d += std::abs(cap.rgb[i + c] - empty.rgb[i + c]);
            v.bodyPixels += d > 60;
        }
    v.tagPixels = GameWindow_nameTagPixels(cap, &v.tagX);
    return v;
}

TEST_F(JoinedGame, ARemotePlayerInViewWalksWithItsNameTag)
{
    ASSERT_NO_FATAL_FAILURE(join("multiplayer-remote"));
    X11Capture empty, left, right;
    ASSERT_TRUE(GameWindow_capture(window, &empty));
    RemoteView none = remoteView(empty, empty);
    EXPECT_EQ(none.tagPixels, 0) << "white above the crosshair before anyone came; capture in " << shots;

    // Alice three blocks ahead, facing the player: under the crosshair, so picked.
    // Her eye is the player's, raised by the 22 units a client lowers.
    server.send(TestPacket_spawnPlayer(1, "Alice", 32 * 32 + 16, 564 + 22, 41 * 32 + 16, 128, 0));
    auto tagged = [&](const X11Capture& c) {
        RemoteView v = remoteView(c, empty);
        return v.bodyPixels > 300 && v.tagPixels > 40;
    };
    bool seen = GameWindow_waitFor(window, tagged, 30000, &left);
    X11_writePng(left, shots + "/alice.png");
    ASSERT_TRUE(seen) << "no remote player with a name tag; captures in " << shots;

    // She steps sideways a quarter of a block in moves of 1/32, a tick apart,
    // staying under the crosshair; then half a block the other way. Her tag is
    // read once it has gone a third of her step to the left (some 9 pixels):
    // whether or not her queue has drained by then, the way back takes it
    // more than a quarter of a block past that.
    double start = remoteView(left, empty).tagX;
    for (int i = 0; i < 8; i++) {
        server.send(TestPacket_move(1, -1, 0, 0));
        usleep(50000);
    }
    bool wentLeft = GameWindow_waitFor(
        window, [&](const X11Capture& c) { return tagged(c) && remoteView(c, empty).tagX < start - 9.0; }, 30000,
        &left);
    X11_writePng(left, shots + "/alice-left.png");
    ASSERT_TRUE(wentLeft) << "the tag stayed at column " << start << " (now " << remoteView(left, empty).tagX
                          << "); captures in " << shots;
    double from = remoteView(left, empty).tagX;
    for (int i = 0; i < 16; i++) {
        server.send(TestPacket_move(1, 1, 0, 0));
        usleep(50000);
    }
    // Half a block three blocks away: some 55 pixels; a third of it will do.
    bool moved = GameWindow_waitFor(
        window, [&](const X11Capture& c) { return tagged(c) && std::abs(remoteView(c, empty).tagX - from) > 18.0; }, 30000,
        &right);
    X11_writePng(right, shots + "/multiplayer-remote-player.png");
    EXPECT_TRUE(moved) << "the tag stayed at column " << from << " (now " << remoteView(right, empty).tagX
                       << "); captures in " << shots;
    printf("captures: %s\n", shots.c_str());

    // Gone again: no body, no tag.
    server.send(TestPacket_despawnPlayer(1));
    X11Capture gone;
    bool despawned = GameWindow_waitFor(
        window, [&](const X11Capture& c) { return remoteView(c, empty).tagPixels == 0 && remoteView(c, empty).bodyPixels < 50; },
        30000, &gone);
    if (!despawned) X11_writePng(gone, shots + "/alice-despawned.png");
    EXPECT_TRUE(despawned) << "the remote player stayed after its despawn (" << remoteView(gone, empty).bodyPixels
                           << " pixels changed, " << remoteView(gone, empty).tagPixels << " of a tag); capture in "
                           << shots;
}

TEST_F(JoinedGame, DiggingAndPlacingSendTheServerSetBlockPackets)
{
    ASSERT_NO_FATAL_FAILURE(join("multiplayer-build"));
    // The TNT of the last hotbar slot in the hand; looking down at the grass
    // a block or two ahead.
    ASSERT_TRUE(Xdo("key 9"));
    Xdo_look(0, 350);
    auto isSetBlock = [](int mode) {
        return [mode](const ClientPacket& p) { return p.id == 5 && p.bytes[7] == mode; };
    };
    // Grass takes a while to dig: the button stays down until the packet came.
    ASSERT_TRUE(Xdo("mousedown 1"));
    ClientPacket dig = waitSent(isSetBlock(0));
    Xdo("mouseup 1");
    ASSERT_EQ(dig.id, 5) << "no dig was sent";
    SetBlock d = setBlockOf(dig);
    EXPECT_EQ(d.x, 32);
    EXPECT_EQ(d.y, 15);
    EXPECT_GE(d.z, 41);
    EXPECT_LE(d.z, 43);
    EXPECT_EQ(d.id, 46) << "the dig carries the block in the hand";

    // A quarter turn, then the right button: the TNT goes on the grass there.
    Xdo_look(600, 0);
    ASSERT_TRUE(Xdo("click 3"));
    ClientPacket place = waitSent(isSetBlock(1));
    ASSERT_EQ(place.id, 5) << "no placement was sent";
    SetBlock p = setBlockOf(place);
    EXPECT_EQ(p.y, 16);
    EXPECT_EQ(p.z, 44);
    EXPECT_TRUE(p.x == 33 || p.x == 31) << p.x;
    EXPECT_EQ(p.id, 46);
    // One of each: nothing else was dug or placed.
    int setBlocks = 0;
    for (const ClientPacket& c : sent()) setBlocks += c.id == 5;
    EXPECT_EQ(setBlocks, 2);
}

// A server that refuses an edit sends the block back to the player who made
// it: the game's copy is put right and the item the dig dropped is gone.
TEST_F(JoinedGame, ARefusedDigIsPutRightByTheServersAnswer)
{
    ASSERT_NO_FATAL_FAILURE(join("multiplayer-refused"));
    ASSERT_TRUE(Xdo("key 1"));  // an empty slot
    Xdo_look(0, 350);
    ASSERT_TRUE(Xdo("mousedown 1"));
    ClientPacket dig = waitSent([](const ClientPacket& p) { return p.id == 5 && p.bytes[7] == 0; });
    Xdo("mouseup 1");
    ASSERT_EQ(dig.id, 5) << "no dig was sent";
    SetBlock d = setBlockOf(dig);
    ASSERT_EQ(d.y, 15) << "not the grass before the player";
    server.send(TestPacket_setBlock(d.x, d.y, d.z, BLOCK_GRASS));
    ASSERT_EQ(quit(), 0);

    LevelDump dump;
    ASSERT_TRUE(LevelDump_read(dumpPath, &dump)) << dumpPath;
    ASSERT_EQ(dump.width, kX);
    ASSERT_EQ(dump.depth, kY);
    EXPECT_EQ(dump.at(d.x, d.y, d.z), BLOCK_GRASS) << "the refused dig left a hole";
    // Nothing else differs from the server's level: the flat ground and the wall.
    Bytes expected = TestPacket_flatBlocks(kX, kY, kZ);
    for (int x = 24; x <= 40; x++)
        for (int y = 16; y <= 22; y++) expected[((size_t)y * kZ + 34) * kX + x] = kRedCloth;
    int differences = 0;
    for (size_t i = 0; i < expected.size(); i++) differences += dump.blocks[i] != expected[i];
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(dump.mobs, 0);
    EXPECT_EQ(dump.items, 0) << "the refused dig's item is still there";
}

TEST_F(JoinedGame, ChatTypedInTheGameReachesTheServerAndTheServersChatIsShown)
{
    ASSERT_NO_FATAL_FAILURE(join("multiplayer-chat"));
    X11Capture before, cap;
    ASSERT_TRUE(GameWindow_capture(window, &before));
    double floor = GameWindow_chatBarBrightness(before);
    ASSERT_TRUE(Xdo("key t"));
    bool open = GameWindow_waitFor(
        window, [&](const X11Capture& c) { return GameWindow_chatBarBrightness(c) < floor * 0.8; }, 30000, &cap);
    X11_writePng(cap, shots + "/chat-open.png");
    ASSERT_TRUE(open) << "the chat screen did not open; captures in " << shots;
    ASSERT_TRUE(Xdo_type("hello server"));
    ASSERT_TRUE(Xdo("key Return"));
    ClientPacket chat = waitSent([](const ClientPacket& p) { return p.id == 13; });
    ASSERT_EQ(chat.id, 13) << "no chat was sent";
    EXPECT_EQ(chat.bytes[1], 255);
    EXPECT_EQ(TestPacket_text(&chat.bytes[2]), "hello server");
    EXPECT_TRUE(GameWindow_waitFor(
        window, [&](const X11Capture& c) { return GameWindow_chatBarBrightness(c) > floor * 0.9; }, 30000, &cap))
        << "the chat screen stayed open";

    // A white line from another player appears at the bottom of the chat.
    ASSERT_TRUE(GameWindow_capture(window, &before));
    int quiet = GameWindow_chatLinePixels(before);
    server.send(TestPacket_message(1, "Alice: hello Tester, welcome"));
    bool shown = GameWindow_waitFor(
        window, [&](const X11Capture& c) { return GameWindow_chatLinePixels(c) > quiet + 100; }, 30000, &cap);
    X11_writePng(cap, shots + "/chat-line.png");
    EXPECT_TRUE(shown) << "the server's chat line was not shown; captures in " << shots;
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
