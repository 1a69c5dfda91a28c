// End to end: the stonewick-server program, the real game joining it under a
// virtual display, and a second player (the game's network client in this
// process). The second player builds a wall in front of the first, who sees
// it; each knows the other by name; the second one's chat line reaches the
// first one's chat.
#include "server_fixture.h"

#include <cstdlib>
#include <string>

#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/server_program.h"

namespace {

const int kRedCloth = 21;

int redPixelsInTheMiddle(const X11Capture& cap)
{
    return GameWindow_countPixels(cap, {cap.width / 3, cap.height / 3, cap.width * 2 / 3, cap.height * 2 / 3},
                                  GameWindow_isRed);
}

TEST(CompanionServer, TwoPlayersSeeEachOthersBlocksNamesAndChat)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    BlockTypes_init();
    ServerProgram server;
    ASSERT_TRUE(Test_startServerWith(&server, {"--seed", "9"}, Test_tempDir("companion-server"))) << server.err;
    const int port = server.port;
    ChildProcess game = Process_start(Test_binPath("stonewick"), {"127.0.0.1", std::to_string(port), "Ann"},
                                      {"ASAN_OPTIONS=detect_leaks=0"}, Test_gameDir("companion"));
    ASSERT_TRUE(Process_waitForError(server.proc, "Ann joined", 60000, &server.err)) << server.err;

    TestClient bob;
    ASSERT_TRUE(bob.connect(port, "Bob"));
    bob.sendsPositions = false;
    auto tickUntil = [&](const std::function<bool()>& done, int millis) { return bob.tickUntil(done, millis); };
    ASSERT_TRUE(tickUntil([&] { return bob.hasLevel() && bob.remote(0) != nullptr; }, 60000));
    EXPECT_STREQ(bob.remote(0)->name, "Ann");

    // Ann stands at the spawn looking along -z (the spawn's turn): a wall four blocks ahead.
    int sx = bob.level.xSpawn, sy = bob.level.ySpawn, sz = bob.level.zSpawn;
    ASSERT_EQ(bob.level.rotSpawn, 0.0f);
    for (int x = sx - 8; x <= sx + 8; x++)
        for (int y = sy - 2; y <= sy + 5; y++) NetworkClient_sendSetBlock(bob.net.get(), x, y, sz - 4, 1, kRedCloth);
    // Bob stands beside the wall where Ann can see him, and says hello.
    NetworkClient_sendPosition(bob.net.get(), sx + 2.5f, sy + 1.62f, sz - 2.5f, 0, 0);
    NetworkClient_sendMessage(bob.net.get(), "hello Ann");

    X11WindowInfo window = X11_findWindow("Stonewick", 30000, game.pid);
    ASSERT_NE(window.id, 0u) << "no game window";
    X11Capture cap;
    bool shown = false;
    for (int attempt = 0; attempt < 900 && !shown; attempt++) {  // up to 90 s on a loaded machine
        bob.tick();
        shown = X11_capture(window.id, &cap) && redPixelsInTheMiddle(cap) > 800;
        if (!shown) Platform_sleepMillis(100);
    }
    std::string shot = Test_tempDir("companion-shot") + "/companion.png";
    X11_writePng(cap, shot);
    EXPECT_TRUE(shown) << "Ann did not see Bob's wall; last capture in " << shot;
    printf("capture: %s\n", shot.c_str());
    // Bob's own copy of the level has the wall too (the server sent it back to everyone).
    EXPECT_EQ(Level_getTile(&bob.level, sx, sy, sz - 4), kRedCloth);

    Process_signal(game, SIGTERM);
    std::string out, gameErr;
    EXPECT_EQ(Process_wait(game, 120000, &out, &gameErr), 0) << gameErr;
    EXPECT_NE(out.find("Bob: hello Ann"), std::string::npos) << out;
    // The record on standard output, without the chat's colour codes.
    EXPECT_NE(out.find("Bob joined the game"), std::string::npos) << out;
    EXPECT_EQ(out.find('&'), std::string::npos) << out;
    // Bob hears that Ann left.
    EXPECT_TRUE(tickUntil([&] { return bob.remote(0) == nullptr; }, 30000));
    EXPECT_EQ(bob.shown.chat.back(), "&eAnn left the game");
    NetworkClient_close(bob.net.get());

    Process_signal(server.proc, SIGTERM);
    EXPECT_EQ(Process_wait(server.proc, 60000, &out, &server.err), 0) << server.err;
}

}  // namespace
