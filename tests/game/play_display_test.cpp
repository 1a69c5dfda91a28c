// The real game driven like a player with synthetic keyboard and mouse input
// (xdotool through the XTEST extension): it walks, digs a block, collects it
// and places it again. It plays on the frame-rate probe's fixed level, which
// stands the player at the same spot every run; what is checked is read from
// the picture: the view changing, and the block in the hand seen against the sky.
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/xdo.h"

namespace {

// Pixels of the lower right quarter (where the hand is) that show something
// solid in `holding` and sky or cloud in `empty`, both seen from the same spot
// straight up: the moving clouds count as sky either way, and terrain at the
// edges is the same in both.
int handPixels(const X11Capture& holding, const X11Capture& empty)
{
    int n = 0;
    for (int y = holding.height / 2; y < holding.height; y++) {
        for (int x = holding.width / 2; x < holding.width; x++) {
            size_t i = ((size_t)y * holding.width + x) * 3;
            if (holding.rgb[i + 2] < 150 && empty.rgb[i + 2] > 200) n++;
        }
    }
    return n;
}

// The share of sky or cloud in the left half above the hotbar, where neither
// the hand nor the HUD is.
double skyShare(const X11Capture& cap, int y0 = 0, int y1 = 420)
{
    int sky = 0, all = 0;
    for (int y = y0; y < y1 && y < cap.height; y += 2)
        for (int x = 0; x < cap.width / 2; x += 2, all++) sky += cap.rgb[((size_t)y * cap.width + x) * 3 + 2] > 200;
    return all ? (double)sky / all : 0.0;
}

bool lookingUp(const X11Capture& cap) { return skyShare(cap) > 0.95; }
bool lookingDown(const X11Capture& cap) { return skyShare(cap) < 0.02; }
// Sky at the top, ground below the horizon.
bool lookingAhead(const X11Capture& cap) { return skyShare(cap, 0, 120) > 0.9 && skyShare(cap, 300, 420) < 0.05; }

// The TNT in the hand, lower right.
bool holdingTnt(const X11Capture& cap)
{
    return GameWindow_countPixels(cap, {cap.width / 2, cap.height / 2, cap.width, cap.height}, GameWindow_isRed) > 2000;
}

// The mean difference of the lower left quarter above the hotbar, ground
// that the clouds and the hand leave alone.
double groundDifference(const X11Capture& a, const X11Capture& b)
{
    double sum = 0;
    int n = 0;
    for (int y = a.height / 2; y < 420 && y < a.height && y < b.height; y++)
        for (int x = 0; x < a.width / 2 && x < b.width; x++, n += 3) {
            const uint8_t* p = &a.rgb[((size_t)y * a.width + x) * 3];
            const uint8_t* q = &b.rgb[((size_t)y * b.width + x) * 3];
            sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
        }
    return n ? sum / n : 0.0;
}

}  // namespace

// Every step waits for what the picture shows (at most a minute each, for a
// loaded machine) rather than for a fixed time.
TEST(Play, WalksDigsCollectsAndPlacesABlock)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
    std::string dir = Test_gameDir("play");
    GameRun game;
    ASSERT_TRUE(Test_startGame(&game, dir, {"--bench-frames", "900"})) << game.trouble;
    const unsigned long win = game.window;
    std::string shots = Test_tempDir("play-shots");
    ASSERT_TRUE(Xdo_focus(win));
    // Waits (a minute at the most) until the picture matches, and keeps the
    // last capture as shots/name.png.
    auto see = [&](const std::function<bool(const X11Capture&)>& matches, X11Capture* cap, const char* name,
                   int millis = 60000) {
        bool seen = GameWindow_waitFor(win, matches, millis, cap);
        X11_writePng(*cap, shots + "/" + name + ".png");
        return seen;
    };
    auto slotFilledAt0 = [](const X11Capture& k) { return GameWindow_slotFilled(k, 0); };

    // The probe starts with the pointer free: a click captures it (and does
    // nothing else). Moves the game sees before it has taken the pointer turn
    // nothing, so the look goes again until the view is up.
    X11Capture empty, holding, refilled, cap;
    Xdo("click 1");
    bool up = false;
    for (int attempt = 0; attempt < 5 && !up; attempt++) {
        Xdo_look(-1400);
        up = see(lookingUp, &empty, "sky-empty-hand", 15000);
    }
    // Straight up at the sky from where the player stands: the first slot, and
    // so the hand, holds nothing.
    ASSERT_TRUE(up) << "the view did not turn up to the sky; captures in " << shots;
    ASSERT_FALSE(GameWindow_slotFilled(empty, 0)) << "the first slot holds a block before any was dug";

    // Straight down: dig until the dug block is in the first slot. The player
    // drops into the hole onto the dropped block and collects it.
    Xdo_look(+1400);
    ASSERT_TRUE(see(lookingDown, &cap, "down")) << "the view did not turn down";
    Xdo("mousedown 1");
    bool collected = see(slotFilledAt0, &cap, "dug");
    Xdo("mouseup 1");
    ASSERT_TRUE(collected) << "no dug block came into the first slot; captures in " << shots;

    // Up again: the block is in the hand.
    Xdo_look(-1400);
    EXPECT_TRUE(see([&](const X11Capture& k) { return lookingUp(k) && handPixels(k, empty) >= 3000; }, &holding,
                    "sky-holding"))
        << "no block came into the hand by digging; captures in " << shots;

    // Down, jumping with the right button held: at the top of the jump the hole
    // is free and the block goes back into it, out of the first slot.
    Xdo_look(+1400);
    ASSERT_TRUE(see(lookingDown, &cap, "down-again")) << "the view did not turn down again";
    Xdo("keydown space");
    Xdo("mousedown 3");
    bool placed = see([&](const X11Capture& k) { return !slotFilledAt0(k); }, &cap, "placed");
    Xdo("mouseup 3");
    Xdo("keyup space");
    ASSERT_TRUE(placed) << "the block was not placed; captures in " << shots;
    Xdo_look(-1400);
    EXPECT_TRUE(see([&](const X11Capture& k) { return lookingUp(k) && handPixels(holding, k) >= 3000; }, &refilled,
                    "sky-after-placing"))
        << "the block stayed in the hand; captures in " << shots;

    // Level with the horizon, with the TNT of the last slot in the hand, walking
    // forward changes the view of the ground. The view first comes to rest (two
    // captures in a row alike), so that what changes after is the walk.
    X11Capture before, previous;
    Xdo("key 9");
    Xdo_look(+600);
    auto atRest = [&](const X11Capture& k) {
        bool still = lookingAhead(k) && holdingTnt(k) && previous.width > 0 && groundDifference(previous, k) < 1.0;
        previous = k;
        return still;
    };
    ASSERT_TRUE(see(atRest, &before, "holding-tnt")) << "no TNT in the hand looking ahead; captures in " << shots;
    Xdo("keydown w");
    bool walked = see([&](const X11Capture& k) { return groundDifference(before, k) > 6.0; }, &cap, "walked");
    Xdo("keyup w");
    EXPECT_TRUE(walked) << "walking did not change the view; captures in " << shots;

    ASSERT_TRUE(X11_requestClose(win));
    std::string out, err;
    EXPECT_EQ(Process_wait(game.proc, 120000, &out, &err), 0) << err;
}
