// The real game driven like a player with synthetic keyboard and mouse input
// (xdotool through the XTEST extension): it walks, digs a block, collects it
// and places it again. It plays on the frame-rate probe's fixed level, which
// stands the player at the same spot every run; what is checked is read from
// the picture: the view changing, and the block in the hand seen against the sky.
#include <unistd.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/xdo.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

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

}  // namespace

TEST(Play, WalksDigsCollectsAndPlacesABlock)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    ASSERT_TRUE(Xdo("version")) << "xdotool is missing; run scripts/setup";
    std::string dir = Test_gameDir("play");
    ChildProcess proc = Process_start(Test_binPath("stonewick"), {"--bench-frames", "900"}, {kGameAsan}, dir);
    X11WindowInfo win = X11_findWindow("Stonewick", 20000, proc.pid);
    ASSERT_NE(win.id, 0u) << "no game window appeared";
    std::string shots = Test_tempDir("play-shots");

    X11Capture before, after, cap;
    bool drawn = false;
    for (int i = 0; i < 1200 && !drawn; i++) {
        drawn = GameWindow_capture(win.id, &before) && GameWindow_worldDrawn(before);
        if (!drawn) usleep(100000);
    }
    ASSERT_TRUE(drawn) << "the world was never drawn";
    usleep(1000000);
    ASSERT_TRUE(Xdo_focus(win.id));
    usleep(300000);
    // The probe starts with the pointer free: a click captures it (and does nothing else).
    Xdo("click 1");
    usleep(500000);

    // Straight up at the sky from where the player stands: the first slot, and
    // so the hand, holds nothing.
    Xdo_look(-1400);
    X11Capture empty, holding, refilled;
    ASSERT_TRUE(GameWindow_capture(win.id, &empty));
    X11_writePng(empty, shots + "/sky-empty-hand.png");

    // Straight down: dig for a little over one grass block (0.7 s). The player
    // drops into the hole onto the dropped block and collects it.
    Xdo_look(+1400);
    Xdo("mousedown 1");
    usleep(450000);
    if (GameWindow_capture(win.id, &cap)) X11_writePng(cap, shots + "/digging.png");
    usleep(750000);
    Xdo("mouseup 1");
    usleep(1500000);
    ASSERT_TRUE(GameWindow_capture(win.id, &cap));
    X11_writePng(cap, shots + "/dug.png");

    // Up again: the block is in the hand.
    Xdo_look(-1400);
    usleep(1000000);
    ASSERT_TRUE(GameWindow_capture(win.id, &holding));
    X11_writePng(holding, shots + "/sky-holding.png");
    EXPECT_GE(handPixels(holding, empty), 3000) << "no block came into the hand by digging; captures in " << shots;

    // Down, jumping with the right button held: at the top of the jump the hole
    // is free and the block goes back into it.
    Xdo_look(+1400);
    Xdo("keydown space");
    Xdo("mousedown 3");
    usleep(1500000);
    Xdo("mouseup 3");
    Xdo("keyup space");
    usleep(1000000);
    ASSERT_TRUE(GameWindow_capture(win.id, &cap));
    X11_writePng(cap, shots + "/placed.png");
    Xdo_look(-1400);
    usleep(1500000);
    ASSERT_TRUE(GameWindow_capture(win.id, &refilled));
    X11_writePng(refilled, shots + "/sky-after-placing.png");
    EXPECT_GE(handPixels(holding, refilled), 3000) << "the block stayed in the hand; captures in " << shots;

    // Level with the horizon, with the TNT of the last slot in the hand, walking
    // forward changes the view.
    Xdo("key 9");
    Xdo_look(+600);
    usleep(1000000);
    ASSERT_TRUE(GameWindow_capture(win.id, &before));
    X11_writePng(before, shots + "/holding-tnt.png");
    Xdo("keydown w");
    usleep(1500000);
    Xdo("keyup w");
    usleep(300000);
    ASSERT_TRUE(GameWindow_capture(win.id, &after));
    X11_writePng(after, shots + "/walked.png");
    EXPECT_GT(GameWindow_meanDifference(before, after), 2.0) << "walking did not change the view; captures in " << shots;

    ASSERT_TRUE(X11_requestClose(win.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(proc, 30000, &out, &err), 0) << err;
}
