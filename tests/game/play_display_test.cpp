// The real game driven like a player with synthetic keyboard and mouse input
// (xdotool through the XTEST extension): it walks, digs a block, collects it
// and places it again. It plays on the frame-rate probe's fixed level, which
// stands the player at the same spot every run; what is checked is read from
// the picture: the view changing, and the block in the hand seen against the sky.
#include <unistd.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/x11_window.h"
#include "support/process.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

bool xdo(const std::string& args)
{
    std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// Turns the view by moving the captured pointer in steps the game takes one per frame.
void look(int dy)
{
    int step = dy > 0 ? 50 : -50;
    for (int moved = 0; moved != dy; moved += step) {
        xdo("mousemove_relative -- 0 " + std::to_string(step));
        usleep(60000);
    }
    usleep(400000);
}

bool capture(unsigned long window, X11Capture* cap)
{
    for (int i = 0; i < 50; i++) {
        if (X11_capture(window, cap) && cap->width > 0) return true;
        usleep(100000);
    }
    return false;
}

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

double meanDifference(const X11Capture& a, const X11Capture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i++) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return a.rgb.empty() ? 0.0 : sum / (double)a.rgb.size();
}

bool worldDrawn(const X11Capture& cap)
{
    for (size_t i = 0; i + 2 < cap.rgb.size(); i += 9) {
        const uint8_t* px = &cap.rgb[i];
        // Sky or fog, but neither the start-up clear colour nor a blank white window.
        bool clearColour = std::abs(px[0] - 128) <= 1 && std::abs(px[1] - 204) <= 1;
        if (!clearColour && px[2] == 255 && px[1] >= 200 && px[1] <= 235 && px[0] >= 140 && px[0] <= 235) return true;
    }
    return false;
}

}  // namespace

TEST(Play, WalksDigsCollectsAndPlacesABlock)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    ASSERT_TRUE(xdo("version")) << "xdotool is missing; run scripts/setup";
    std::string dir = Test_gameDir("play");
    ChildProcess proc = Process_start(Test_binPath("stonewick"), {"--bench-frames", "900"}, {kGameAsan}, dir);
    X11WindowInfo win = X11_findWindow("Stonewick", 20000, proc.pid);
    ASSERT_NE(win.id, 0u) << "no game window appeared";
    std::string shots = Test_tempDir("play-shots");

    X11Capture before, after, cap;
    bool drawn = false;
    for (int i = 0; i < 1200 && !drawn; i++) {
        drawn = capture(win.id, &before) && worldDrawn(before);
        if (!drawn) usleep(100000);
    }
    ASSERT_TRUE(drawn) << "the world was never drawn";
    usleep(1000000);
    ASSERT_TRUE(xdo("windowfocus --sync " + std::to_string(win.id)));
    usleep(300000);
    // The probe starts with the pointer free: a click captures it (and does nothing else).
    xdo("click 1");
    usleep(500000);

    // Straight up at the sky from where the player stands: the first slot, and
    // so the hand, holds nothing.
    look(-1400);
    X11Capture empty, holding, refilled;
    ASSERT_TRUE(capture(win.id, &empty));
    X11_writePng(empty, shots + "/sky-empty-hand.png");

    // Straight down: dig for a little over one grass block (0.7 s). The player
    // drops into the hole onto the dropped block and collects it.
    look(+1400);
    xdo("mousedown 1");
    usleep(450000);
    if (capture(win.id, &cap)) X11_writePng(cap, shots + "/digging.png");
    usleep(750000);
    xdo("mouseup 1");
    usleep(1500000);
    ASSERT_TRUE(capture(win.id, &cap));
    X11_writePng(cap, shots + "/dug.png");

    // Up again: the block is in the hand.
    look(-1400);
    usleep(1000000);
    ASSERT_TRUE(capture(win.id, &holding));
    X11_writePng(holding, shots + "/sky-holding.png");
    EXPECT_GE(handPixels(holding, empty), 3000) << "no block came into the hand by digging; captures in " << shots;

    // Down, jumping with the right button held: at the top of the jump the hole
    // is free and the block goes back into it.
    look(+1400);
    xdo("keydown space");
    xdo("mousedown 3");
    usleep(1500000);
    xdo("mouseup 3");
    xdo("keyup space");
    usleep(1000000);
    ASSERT_TRUE(capture(win.id, &cap));
    X11_writePng(cap, shots + "/placed.png");
    look(-1400);
    usleep(1500000);
    ASSERT_TRUE(capture(win.id, &refilled));
    X11_writePng(refilled, shots + "/sky-after-placing.png");
    EXPECT_GE(handPixels(holding, refilled), 3000) << "the block stayed in the hand; captures in " << shots;

    // Level with the horizon, with the TNT of the last slot in the hand, walking
    // forward changes the view.
    xdo("key 9");
    look(+600);
    usleep(1000000);
    ASSERT_TRUE(capture(win.id, &before));
    X11_writePng(before, shots + "/holding-tnt.png");
    xdo("keydown w");
    usleep(1500000);
    xdo("keyup w");
    usleep(300000);
    ASSERT_TRUE(capture(win.id, &after));
    X11_writePng(after, shots + "/walked.png");
    EXPECT_GT(meanDifference(before, after), 2.0) << "walking did not change the view; captures in " << shots;

    ASSERT_TRUE(X11_requestClose(win.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(proc, 30000, &out, &err), 0) << err;
}
