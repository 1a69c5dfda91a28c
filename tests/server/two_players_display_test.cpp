// End to end with two real games: the stonewick-server program on a level the
// test made, and two game windows, one on the test's display and one on a
// second virtual display of its own (each game keeps its focus and mouse
// there). They face each other and see each other's name tag, one places a
// block the other sees, and a line typed in one shows in the other's chat.
// A headless client in the test watches where the players stand.
#include "two_games.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "persist/level_file.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/xdo.h"

namespace {

// Red (the placed TNT) under the crosshair's row in the middle of the view,
// below the walls and above the hotbar.
int redOnTheFloor(const X11Capture& cap)
{
    return GameWindow_countPixels(
        cap, {cap.width / 2 - cap.width / 5, cap.height / 2 + cap.height / 8, cap.width / 2 + cap.width / 5,
              cap.height - cap.height / 6},
        GameWindow_isRed);
}

TEST(TwoPlayers, FaceEachOtherSeeTheOthersNameTagBlockAndChat)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
    BlockTypes_init();
    std::string dir = Test_tempDir("two-players");
    ASSERT_NO_FATAL_FAILURE(writeLevel(dir + "/level.dat"));
    std::string shots = Test_tempDir("two-players-shots");
    SecondDisplay second;
    ASSERT_TRUE(second.start()) << "no second virtual display";

    ServerProgram server;
    ASSERT_TRUE(Test_startServer(&server, dir + "/level.dat", dir)) << server.err;
    const int port = server.port;

    // The watcher first, out of everyone's way inside the stone of a corner.
    TestClient watcher;
    ASSERT_TRUE(watcher.connect(port, "watcher"));
    watcher.sendsPositions = false;
    auto watch = [&](const std::function<bool()>& done, int millis) { return watcher.tickUntil(done, millis); };
    ASSERT_TRUE(watch([&] { return watcher.hasLevel(); }, 60000));
    NetworkClient_sendPosition(watcher.net.get(), 1.5f, 3.0f, 1.5f, 0, 0);

    Game ann, bob;
    ann.display = getenv("DISPLAY");
    bob.display = second.name;
    ann.join(port, "Ann", "two-players-ann");
    bob.join(port, "Bob", "two-players-bob");
    ASSERT_TRUE(ann.findWindow()) << "no window for Ann";
    ASSERT_TRUE(bob.findWindow()) << "no window for Bob";
    ASSERT_TRUE(watch([&] { return playerNamed(watcher, "Ann") && playerNamed(watcher, "Bob"); }, 120000))
        << "the two did not join";
    X11Capture annView, bobView;
    ASSERT_TRUE(ann.drawnAndFocused(&annView)) << "Ann's world was never drawn";
    ASSERT_TRUE(bob.drawnAndFocused(&bobView)) << "Bob's world was never drawn";
    // Playing, with no screen over the level: the keys and the mouse go to the player.
    ASSERT_TRUE(ann.waitFor(GameWindow_hudDrawn, &annView, 60000)) << "no HUD in Ann's view";
    ASSERT_TRUE(bob.waitFor(GameWindow_hudDrawn, &bobView, 60000)) << "no HUD in Bob's view";

    // Both stand at the spawn looking along -z. Bob walks ahead in short steps
    // until he is 2.3 to 3.4 blocks from Ann (the pick reaches 4), then turns round.
    const float spawnZ = 16.5f;
    auto bobAhead = [&] {
        NetworkPlayer* p = playerNamed(watcher, "Bob");
        return p ? spawnZ - p->lastZ / 32.0f : 0.0f;
    };
    int64_t until = Clock_millis() + 60000;
    float ahead = 0;
    while (Clock_millis() < until) {
        watch([] { return false; }, 300);
        ahead = bobAhead();
        if (ahead >= 2.3f && ahead <= 3.4f) break;
        const char* key = ahead < 2.3f ? "w" : "s";
        bob.xdo(std::string("keydown ") + key);
        usleep(100000);
        bob.xdo(std::string("keyup ") + key);
        watch([] { return false; }, 500);  // he comes to rest
    }
    ASSERT_TRUE(ahead >= 2.3f && ahead <= 3.4f) << "Bob stands " << ahead << " blocks ahead of Ann";
    // Half a turn at 0.15 degrees a pixel; on a busy machine the pointer may
    // stop at the window's edge, so what is left is turned again.
    // Read only once it holds still: a busy game sends the turn a while later.
    auto bobTurnedBy = [&] {
        float before = 1000.0f;
        for (int i = 0; i < 30; i++) {
            watch([] { return false; }, 700);
            NetworkPlayer* p = playerNamed(watcher, "Bob");
            // A remote player's yRot is its own turn less 180 degrees: 0 here is Bob's 180.
            float now = p ? std::remainder(p->e.yRot, 360.0f) : 180.0f;
            if (std::fabs(now - before) < 0.5f) return now;
            before = now;
        }
        return before;
    };
    float off = 180.0f;
    for (int attempt = 0; attempt < 5 && std::fabs(off) > 3.0f; attempt++) {
        bob.look((int)std::lround(-off / 0.15f), 0);
        off = bobTurnedBy();
    }
    ASSERT_LE(std::fabs(off), 3.0f) << "Bob did not turn round";
    NetworkPlayer* bobSeen = playerNamed(watcher, "Bob");
    NetworkPlayer* annSeen = playerNamed(watcher, "Ann");
    ASSERT_TRUE(bobSeen && annSeen);
    EXPECT_NEAR(bobSeen->lastX / 32.0f, annSeen->lastX / 32.0f, 0.2f) << "Bob drifted sideways";
    // Both on their feet as a client sees them through the server: the box,
    // and the body drawn from 1.62 under the eye, on the grass top at y = 8.
    for (NetworkPlayer* p : {annSeen, bobSeen}) {
        EXPECT_NEAR(p->e.bb.y0, 8.0f, 0.05f) << p->name;
        EXPECT_NEAR(p->e.y - 1.62f, 8.0f, 0.05f) << p->name;
    }

    auto tagged = [](const X11Capture& c) { return GameWindow_nameTagPixels(c) > 40; };
    bool annSeesBob = ann.waitFor(tagged, &annView);
    bool bobSeesAnn = bob.waitFor(tagged, &bobView);
    X11_writePng(annView, shots + "/ann-sees-bob.png");
    X11_writePng(bobView, shots + "/bob-sees-ann.png");
    X11_writePng(sideBySide(annView, bobView), shots + "/two-players.png");
    printf("captures: %s\n", shots.c_str());
    EXPECT_TRUE(annSeesBob) << "no name tag in Ann's view; captures in " << shots;
    EXPECT_TRUE(bobSeesAnn) << "no name tag in Bob's view; captures in " << shots;

    // Ann looks down at the grass before her feet and puts her TNT there, in
    // Bob's view below her.
    int redBefore = redOnTheFloor(bob.capture());
    ASSERT_TRUE(ann.xdo("key 9"));
    ann.look(0, 350);
    ASSERT_TRUE(ann.xdo("click 3"));
    bool placed = bob.waitFor([&](const X11Capture& c) { return redOnTheFloor(c) > redBefore + 150; }, &bobView);
    X11_writePng(bobView, shots + "/bob-sees-the-tnt.png");
    EXPECT_TRUE(placed) << "Bob did not see Ann's block; captures in " << shots;
    // On the grass between the two, as everyone's copy of the level has it.
    auto tntAt = [&] {
        for (int z = 10; z <= 16; z++)
            if (Level_getTile(&watcher.level, 16, 8, z) == BLOCK_TNT) return z;
        return -1;
    };
    EXPECT_TRUE(watch([&] { return tntAt() >= 0; }, 30000)) << "the block did not reach the others";
    float annZ = annSeen->lastZ / 32.0f, bobZ = bobSeen->lastZ / 32.0f;
    EXPECT_TRUE(tntAt() >= bobZ && tntAt() + 1 <= annZ) << tntAt() << " between " << bobZ << " and " << annZ;

    // Bob says hello; the line shows at the bottom of Ann's chat.
    X11Capture cap = ann.capture();
    int quiet = GameWindow_chatLinePixels(cap);
    X11Capture bobChat = bob.capture();
    double bar = GameWindow_chatBarBrightness(bobChat);
    ASSERT_TRUE(bob.xdo("key t"));
    ASSERT_TRUE(bob.waitFor([&](const X11Capture& c) { return GameWindow_chatBarBrightness(c) < bar * 0.8; }, &bobChat))
        << "Bob's chat screen did not open";
    ASSERT_TRUE(bob.type("hello Ann"));
    ASSERT_TRUE(bob.xdo("key Return"));
    bool heard = ann.waitFor([&](const X11Capture& c) { return GameWindow_chatLinePixels(c) > quiet + 100; }, &cap);
    X11_writePng(cap, shots + "/ann-hears-bob.png");
    EXPECT_TRUE(heard) << "Bob's line did not show in Ann's chat; captures in " << shots;
    EXPECT_TRUE(watch([&] { return !watcher.shown.chat.empty() && watcher.shown.chat.back() == "Bob: hello Ann"; },
                      30000));

    Process_signal(ann.proc, SIGTERM);
    Process_signal(bob.proc, SIGTERM);
    std::string out, gameErr;
    EXPECT_EQ(Process_wait(ann.proc, 120000, &out, &gameErr), 0) << gameErr;
    EXPECT_NE(out.find("Bob: hello Ann"), std::string::npos) << out;
    EXPECT_EQ(Process_wait(bob.proc, 120000, &out, &gameErr), 0) << gameErr;
    NetworkClient_close(watcher.net.get());
    Process_signal(server.proc, SIGTERM);
    EXPECT_EQ(Process_wait(server.proc, 60000, &out, &server.err), 0) << server.err;
}

}  // namespace
