// The long run end to end: the stonewick-server program, two real games (Ann
// on the test's display, Bob on a second one, both driven with xdotool) and a
// scripted client of the test's own play together: walking, digging with an
// empty slot and a full one, placing, TNT and chat, and edits the server
// refuses. At the end every client's copy of the level equals the level the
// server saved, block for block; no mob ever came to a game; both players
// stand on their feet as the others see them.
// STONEWICK_LONG_PLAY_SECONDS sets how long they play (120 by default).
#include "two_games.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/level_dump.h"

namespace {

// 48 x 48 x 16 of stone under base rock, nothing that changes by itself (no
// grass, no liquid, no sand): every change is a player's edit, so once they
// stop, every copy must agree.
const int kW = 48, kH = 48, kD = 16, kGround = 8;

void writeStoneLevel(const std::string& path)
{
    Level level{};
    Level_init(&level, kW, kH, kD);
    for (int y = 0; y < kGround; y++)
        for (int z = 0; z < kH; z++)
            for (int x = 0; x < kW; x++) level.blocks[(y * kH + z) * kW + x] = y == 0 ? BLOCK_BASE_ROCK : BLOCK_STONE;
    Level_setSpawn(&level, kW / 2, kGround + 2, kH / 2, 0.0f);
    saveLevelFile(&level, path);
    Level_destroy(&level);
}

int cellsDiffering(const std::vector<uint8_t>& a, const uint8_t* b, size_t n)
{
    if (a.size() != n) return (int)n;
    int d = 0;
    for (size_t i = 0; i < n; i++) d += a[i] != b[i];
    return d;
}

// What one game does in a round, in turn.
enum Action { WALK_AHEAD, DIG_EMPTY, PLACE, DIG_FULL, WALK_BACK_AND_TURN, CHAT, ACTION_COUNT };

struct Player2 {
    const char* name;
    Game* game;
    int respawns = 0;
    int deadChecks = 0;  // checks in a row that saw it lying on the ground
    int actions[ACTION_COUNT] = {};
};

TEST(LongPlay, TwoGamesAndAScriptedClientEndWithTheServersLevel)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
    const char* env = getenv("STONEWICK_LONG_PLAY_SECONDS");
    const int seconds = env && atoi(env) > 0 ? atoi(env) : 120;
    BlockTypes_init();
    std::string dir = Test_tempDir("long-play");
    std::string levelPath = dir + "/server-level.dat";
    ASSERT_NO_FATAL_FAILURE(writeStoneLevel(levelPath));
    SecondDisplay second;
    ASSERT_TRUE(second.start()) << "no second virtual display";

    ServerProgram server;
    ASSERT_TRUE(Test_startServer(&server, levelPath, dir)) << server.err;
    const int port = server.port;

    // The scripted client: it walks a circle, builds and digs at the edge of
    // the games' ground, chats, and watches everyone.
    TestClient cal;
    ASSERT_TRUE(cal.connect(port, "Cal"));
    auto watch = [&](const std::function<bool()>& done, int millis) { return cal.tickUntil(done, millis); };
    auto pause = [&](int millis) { watch([] { return false; }, millis); };
    ASSERT_TRUE(watch([&] { return cal.hasLevel(); }, 60000));

    Game ann, bob;
    ann.display = getenv("DISPLAY");
    bob.display = second.name;
    std::string annDump = dir + "/ann.dump", bobDump = dir + "/bob.dump";
    ann.join(port, "Ann", "long-play-ann", {"STONEWICK_TEST_LEVEL_DUMP=" + annDump});
    bob.join(port, "Bob", "long-play-bob", {"STONEWICK_TEST_LEVEL_DUMP=" + bobDump});
    ASSERT_TRUE(ann.findWindow()) << "no window for Ann";
    ASSERT_TRUE(bob.findWindow()) << "no window for Bob";
    if (!watch([&] { return playerNamed(cal, "Ann") && playerNamed(cal, "Bob"); }, 120000)) {
        Process_waitForError(server.proc, "\n\n", 0, &server.err);  // what the server said so far
        FAIL() << "the two did not join; the server said:\n" << server.err;
    }
    X11Capture cap;
    ASSERT_TRUE(ann.drawnAndFocused(&cap)) << "Ann's world was never drawn";
    ASSERT_TRUE(bob.drawnAndFocused(&cap)) << "Bob's world was never drawn";
    pause(500);

    Player2 players[2] = {{"Ann", &ann}, {"Bob", &bob}};
    int scriptedEdits = 0, scriptedRefused = 0, chats = 0, rounds = 0;
    const int blockSetsBefore = cal.shown.blockSets;
    const int64_t start = Clock_millis(), end = start + (int64_t)seconds * 1000;

    // A game whose player lies dead (its eye on the floor, seen twice a round
    // apart) gets "Respawn" clicked on its game-over screen.
    auto respawnIfDead = [&](Player2& p) {
        NetworkPlayer* seen = playerNamed(cal, p.name);
        if (!seen) return;
        // A dead player lies on the block straight under its eye.
        AABB point{seen->e.x, 0, seen->e.z, seen->e.x, 0, seen->e.z};
        float ground = groundUnder(&cal.level, point, seen->e.y);
        p.deadChecks = seen->e.y - ground < 1.0f ? p.deadChecks + 1 : 0;
        if (p.deadChecks < 2) return;
        X11Capture c = p.game->capture();
        int x = c.width / 2, y = c.height * 142 / 240;  // the first button of the game-over screen
        p.game->xdo("mousemove --window " + std::to_string(p.game->window) + " " + std::to_string(x) + " " +
                    std::to_string(y) + " click 1");
        p.respawns++;
        p.deadChecks = 0;
        pause(1000);
    };

    auto act = [&](Player2& p, int action) {
        Game& g = *p.game;
        p.actions[action]++;
        switch (action) {
        case WALK_AHEAD:
            g.xdo("keydown w");
            pause(400);
            g.xdo("keyup w");
            break;
        case DIG_EMPTY:
        case DIG_FULL:
            // Slot 8 is never filled; slot 9 holds the TNT, or whatever the
            // hotbar took up once the TNT is placed.
            g.xdo(action == DIG_EMPTY ? "key 8" : "key 9");
            g.look(0, 200);  // some 2.8 blocks ahead on the floor
            g.xdo("mousedown 1");
            pause(1600);  // stone breaks on the 21st tick
            g.xdo("mouseup 1");
            g.look(0, -200);
            break;
        case PLACE:
            g.xdo("key 9");
            g.look(0, 200);
            g.xdo("click 3");
            pause(300);
            g.look(0, -200);
            break;
        case WALK_BACK_AND_TURN:
            g.xdo("keydown s");
            pause(400);
            g.xdo("keyup s");
            g.look(300, 0);
            break;
        case CHAT: {
            X11Capture before = g.capture();
            double bar = GameWindow_chatBarBrightness(before);
            g.xdo("key t");
            X11Capture open;
            if (g.waitFor([&](const X11Capture& c) { return GameWindow_chatBarBrightness(c) < bar * 0.8; }, &open,
                          10000)) {
                g.type(std::string("round ") + std::to_string(rounds));
                g.xdo("key Return");
                chats++;
            }
            break;
        }
        }
    };

    while (Clock_millis() < end) {
        // The scripted client: a step around its circle, then one edit a round,
        // every fourth one refused by the server (base rock; a solid cell).
        float a = (float)rounds * 0.4f;
        Entity* me = &cal.player.e;
        Entity_setPos(me, kW / 2 + 0.5f + 12.0f * std::cos(a), kGround + 1.62f, kH / 2 + 0.5f + 12.0f * std::sin(a));
        me->yRot = a * 57.29578f;
        int ex = kW / 2 + (int)(15.0f * std::cos(a)), ez = kH / 2 + (int)(15.0f * std::sin(a));
        if (rounds % 4 == 3) {
            bool rock = rounds % 8 == 3;
            NetworkClient_sendSetBlock(cal.net.get(), ex, rock ? 0 : 3, ez, rock ? 0 : 1, BLOCK_STONE);
            scriptedRefused++;
        } else {
            int there = Level_getTile(&cal.level, ex, kGround, ez);
            // TNT and wood go up on the floor and come down again.
            int id = rounds % 2 ? BLOCK_TNT : BLOCK_WOOD;
            if (there == BLOCK_AIR) NetworkClient_sendSetBlock(cal.net.get(), ex, kGround, ez, 1, id);
            else NetworkClient_sendSetBlock(cal.net.get(), ex, kGround, ez, 0, 0);
            scriptedEdits++;
        }
        if (rounds % 10 == 5) {
            NetworkClient_sendMessage(cal.net.get(), ("Cal says round " + std::to_string(rounds)).c_str());
            chats++;
        }
        // The games, one action each; a different one for each.
        for (int i = 0; i < 2; i++) {
            respawnIfDead(players[i]);
            act(players[i], (rounds + i * 3) % ACTION_COUNT);
        }
        pause(200);
        rounds++;
    }
    const double played = (double)(Clock_millis() - start) / 1000.0;
    for (Player2& p : players) {
        respawnIfDead(p);
        pause(600);
        respawnIfDead(p);
    }
    pause(3000);  // the last edits on their way everywhere

    // Everyone on their feet as the scripted client sees them.
    for (Player2& p : players) {
        NetworkPlayer* seen = playerNamed(cal, p.name);
        ASSERT_NE(seen, nullptr) << p.name << " left";
        float ground = groundUnder(&cal.level, seen->e.bb, seen->e.bb.y0 - 0.5f);  // the blocks under the feet
        EXPECT_NEAR(seen->e.bb.y0, ground, 0.1f) << p.name << " does not stand on the ground";
    }

    std::string out[2], gameErr[2];
    Process_signal(ann.proc, SIGTERM);
    Process_signal(bob.proc, SIGTERM);
    EXPECT_EQ(Process_wait(ann.proc, 120000, &out[0], &gameErr[0]), 0) << gameErr[0];
    EXPECT_EQ(Process_wait(bob.proc, 120000, &out[1], &gameErr[1]), 0) << gameErr[1];
    pause(500);
    const int edits = cal.shown.blockSets - blockSetsBefore;
    std::vector<uint8_t> calBlocks(cal.level.blocks, cal.level.blocks + (size_t)kW * kH * kD);
    NetworkClient_close(cal.net.get());
    Process_signal(server.proc, SIGTERM);
    std::string serverOut;
    EXPECT_EQ(Process_wait(server.proc, 60000, &serverOut, &server.err), 0) << server.err;

    Level saved{};
    ASSERT_TRUE(LevelFile_load(&saved, levelPath.c_str(), nullptr)) << LevelFile_lastError();
    ASSERT_EQ(saved.width, kW);
    const size_t n = (size_t)kW * kH * kD;
    int changed = 0;
    for (size_t i = 0; i < n; i++) {
        int y = (int)(i / ((size_t)kW * kH));
        changed += saved.blocks[i] != (y == 0 ? BLOCK_BASE_ROCK : y < kGround ? BLOCK_STONE : BLOCK_AIR);
    }
    int differences[3];
    differences[2] = cellsDiffering(calBlocks, saved.blocks, n);
    EXPECT_EQ(differences[2], 0) << "Cal's copy differs from the server's level";
    for (int i = 0; i < 2; i++) {
        LevelDump dump;
        ASSERT_TRUE(LevelDump_read(i == 0 ? annDump : bobDump, &dump)) << players[i].name << ": no dump";
        differences[i] = cellsDiffering(dump.blocks, saved.blocks, n);
        EXPECT_EQ(differences[i], 0) << players[i].name << "'s copy differs from the server's level";
        EXPECT_EQ(dump.mobs, 0) << "a mob came to " << players[i].name << "'s game";
        EXPECT_GT(dump.health, 0) << players[i].name << " ended dead";
        // The record of the chat on standard output, without colour codes.
        EXPECT_NE(out[i].find("Cal says round"), std::string::npos) << out[i];
        EXPECT_EQ(out[i].find('&'), std::string::npos) << out[i];
    }
    EXPECT_GT(changed, 0) << "nobody changed anything";
    Level_destroy(&saved);

    printf(
        "long play: %.0f s, %d rounds; %d block changes seen by the scripted client, %d cells changed in the end;"
        " scripted edits %d made, %d refused; chat lines %d\n",
        played, rounds, edits, changed, scriptedEdits, scriptedRefused, chats);
    for (const Player2& p : players)
        printf("  %s: walks %d, digs with an empty slot %d, with a full slot %d, placements %d, chat %d, respawns %d\n",
               p.name, p.actions[WALK_AHEAD] + p.actions[WALK_BACK_AND_TURN], p.actions[DIG_EMPTY], p.actions[DIG_FULL],
               p.actions[PLACE], p.actions[CHAT], p.respawns);
    printf("  differences from the server's level: Ann %d, Bob %d, Cal %d\n", differences[0], differences[1],
           differences[2]);
}

}  // namespace
