// The real game in a real window, driven like a player with xdotool: Escape
// opens the game menu, options changed there are in options.txt after exit and
// are read at the next start, a resized window lays its screen out again, and
// F2 saves the frame.
#include <csignal>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "screenshot/x11_window.h"
#include "support/process.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

struct RunningGame {
    ChildProcess proc;
    X11WindowInfo window;
    std::string dir;
    X11Capture last;
    bool ended = false;
    // A test that stops half-way leaves no game running.
    ~RunningGame()
    {
        if (!ended && proc.pid > 0) {
            Process_signal(proc, SIGKILL);
            Process_wait(proc, 10000);
        }
    }
};

void xdotool(const std::vector<std::string>& args)
{
    ChildProcess p = Process_start("/usr/bin/xdotool", args);
    EXPECT_EQ(Process_wait(p, 20000), 0) << "xdotool " << args[0];
}

std::string windowId(const RunningGame& g)
{
    return std::to_string(g.window.id);
}

void pressKey(const RunningGame& g, const char* key)
{
    xdotool({"key", "--window", windowId(g), key});
}

// A click held long enough for the frame's poll of the button to see it, even
// at a few frames a second.
void click(const RunningGame& g, int x, int y)
{
    xdotool({"mousemove", "--window", windowId(g), std::to_string(x), std::to_string(y)});
    xdotool({"mousedown", "1"});
    usleep(600000);
    xdotool({"mouseup", "1"});
    xdotool({"mousemove", "--window", windowId(g), "1", "1"});  // away from every button
    usleep(300000);
}

// The flat grey of an enabled button that is not hovered.
bool isButtonGrey(const X11Capture& cap, int x, int y)
{
    if (x < 0 || y < 0 || x >= cap.width || y >= cap.height) return false;
    const uint8_t* p = &cap.rgb[((size_t)y * cap.width + x) * 3];
    return p[0] >= 96 && p[0] <= 136 && std::abs(p[0] - p[1]) <= 3 && p[2] >= p[0] + 2 && p[2] <= p[0] + 10;
}

// Waits (up to a minute on a loaded machine) until every GUI point is button grey,
// with `scale` window pixels per GUI unit.
bool waitForButtons(RunningGame& g, std::vector<std::pair<int, int>> guiPoints, int scale)
{
    for (int attempt = 0; attempt < 600; attempt++) {
        if (X11_capture(g.window.id, &g.last)) {
            bool all = true;
            for (auto [x, y] : guiPoints)
                all = all && isButtonGrey(g.last, x * scale + scale / 2, y * scale + scale / 2);
            if (all) return true;
        }
        usleep(100000);
    }
    std::string shot = g.dir + "/last-capture.png";
    X11_writePng(g.last, shot);
    ADD_FAILURE() << "the expected screen did not appear; last capture in " << shot;
    return false;
}

// The hotbar's light rim: the HUD is drawn, so start-up is over and keys count.
bool hudShown(const X11Capture& cap)
{
    if (cap.width < 854 || cap.height < 480) return false;
    const uint8_t* p = &cap.rgb[((size_t)439 * cap.width + 600) * 3];
    return std::abs(p[0] - 150) <= 6 && std::abs(p[1] - 150) <= 6 && std::abs(p[2] - 156) <= 6;
}

void start(RunningGame& g, const std::string& dir)
{
    g.dir = dir;
    g.proc = Process_start(Test_binPath("stonewick"), {}, {kGameAsan}, dir);
    g.window = X11_findWindow("Stonewick", 30000, g.proc.pid);
    if (g.window.id == 0) return;
    for (int attempt = 0; attempt < 1200; attempt++) {  // up to two minutes on a loaded machine
        if (X11_capture(g.window.id, &g.last) && hudShown(g.last)) break;
        usleep(100000);
    }
    EXPECT_TRUE(hudShown(g.last)) << "the game never showed its HUD";
    usleep(500000);
}

void closeGame(RunningGame& g)
{
    ASSERT_TRUE(X11_requestClose(g.window.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(g.proc, 60000, &out, &err), 0) << err;
    g.ended = true;
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// GUI points inside buttons, away from their labels (854 x 480: W 427).
const std::pair<int, int> kMenuOptions{118, 70}, kMenuBack{118, 190};
const std::pair<int, int> kOptionsDone{118, 218}, kOptionsMusic{63, 50};

// Escape, then "Options...".
void openOptions(RunningGame& g)
{
    pressKey(g, "Escape");
    ASSERT_TRUE(waitForButtons(g, {kMenuOptions, kMenuBack}, 2)) << "no game menu after Escape";
    click(g, 2 * 213, 2 * 70);
    ASSERT_TRUE(waitForButtons(g, {kOptionsDone, kOptionsMusic}, 2)) << "no options screen";
}

}  // namespace

TEST(GameMenus, EscapeOptionsResizeScreenshotAndOptionsKept)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    std::string dir = Test_gameDir("menus");
    RunningGame g;
    start(g, dir);
    ASSERT_NE(g.window.id, 0u) << "no game window appeared";
    ASSERT_TRUE(X11_capture(g.window.id, &g.last));
    EXPECT_FALSE(isButtonGrey(g.last, 237, 141) && isButtonGrey(g.last, 237, 381)) << "a menu before Escape";

    ASSERT_NO_FATAL_FAILURE(openOptions(g));
    X11_writePng(g.last, dir + "/options.png");
    click(g, 2 * 293, 2 * 74);  // "Show FPS" (row 3)
    click(g, 2 * 133, 2 * 98);  // "Render distance" (row 4): FAR -> NORMAL
    std::string saved = readFile(dir + "/options.txt");
    EXPECT_NE(saved.find("showFrameRate:true\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("viewDistance:1\n"), std::string::npos) << saved;

    // 1280 x 720: three pixels a unit, W 426. The open screen is drawn for the new size.
    xdotool({"windowsize", windowId(g), "1280", "720"});
    EXPECT_TRUE(waitForButtons(g, {{118, 218}, {63, 50}}, 3)) << "options not redrawn at 1280 x 720";
    // 1280 x 480: W 640, so every button moves: "Done" now starts at x 220.
    xdotool({"windowsize", windowId(g), "1280", "480"});
    ASSERT_TRUE(waitForButtons(g, {{225, 218}, {170, 50}}, 2)) << "options not laid out again for W 640";
    EXPECT_FALSE(isButtonGrey(g.last, 2 * 118, 2 * 218 + 1)) << "a button left at the old place";

    pressKey(g, "F2");
    std::string shots = dir + "/screenshots";
    std::string png;
    for (int attempt = 0; attempt < 300 && png.empty(); attempt++) {
        usleep(100000);
        if (DIR* d = opendir(shots.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name.size() == 23 && name.substr(19) == ".png") png = shots + "/" + name;
            }
            closedir(d);
        }
    }
    ASSERT_FALSE(png.empty()) << "F2 wrote no screenshots/YYYY-MM-DD_HH.MM.SS.png";
    usleep(500000);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << png;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 480);
    // The saved frame holds the options screen as drawn: "Done" at x 220..420.
    X11Capture saved_frame;
    saved_frame.width = w;
    saved_frame.height = h;
    saved_frame.rgb.assign(pixels, pixels + (size_t)w * h * 3);
    stbi_image_free(pixels);
    EXPECT_TRUE(isButtonGrey(saved_frame, 2 * 225, 2 * 218 + 1));
    closeGame(g);

    // The next start reads them: toggling again turns them on from what was read.
    RunningGame again;
    start(again, dir);
    ASSERT_NE(again.window.id, 0u);
    ASSERT_NO_FATAL_FAILURE(openOptions(again));
    click(again, 2 * 293, 2 * 74);
    click(again, 2 * 133, 2 * 98);
    saved = readFile(dir + "/options.txt");
    EXPECT_NE(saved.find("showFrameRate:false\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("viewDistance:2\n"), std::string::npos) << saved;
    closeGame(again);
}
