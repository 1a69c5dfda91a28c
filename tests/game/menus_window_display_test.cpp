// The real game in a real window, driven like a player with xdotool: Escape
// opens the game menu, options changed there are in options.txt after exit and
// are read at the next start, a resized window lays its screen out again, and
// F2 saves the frame.
#include <csignal>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "screenshot/x11_window.h"
#include "platform/clock.h"
#include "support/game_window.h"
#include "support/process.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct RunningGame {
    GameRun game;
    std::string dir;
};

void xdotool(const std::vector<std::string>& args)
{
    ChildProcess p = Process_start("/usr/bin/xdotool", args);
    EXPECT_EQ(Process_wait(p, 20000), 0) << "xdotool " << args[0];
}

std::string windowId(const RunningGame& g)
{
    return std::to_string(g.game.window);
}

void pressKey(const RunningGame& g, const char* key)
{
    xdotool({"key", "--window", windowId(g), key});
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
    auto shown = [&](const X11Capture& cap) {
        for (auto [x, y] : guiPoints)
            if (!isButtonGrey(cap, x * scale + scale / 2, y * scale + scale / 2)) return false;
        return true;
    };
    if (GameWindow_waitFor(g.game.window, shown, 60000, &g.game.last)) return true;
    std::string shot = g.dir + "/last-capture.png";
    X11_writePng(g.game.last, shot);
    ADD_FAILURE() << "the expected screen did not appear; last capture in " << shot;
    return false;
}

// Clicks the button whose label is at window (x, y) and holds the press until
// done() says the game acted on it. The press waits for the label drawn
// hovered: that frame polled the buttons after the pointer moved, so the
// release of the click before is seen and this press counts.
bool click(RunningGame& g, int x, int y, const std::function<bool()>& done)
{
    xdotool({"mousemove", "--window", windowId(g), std::to_string(x), std::to_string(y)});
    auto hovered = [x, y](const X11Capture& cap) {
        return GameWindow_countPixels(cap, {x - 60, y - 6, x + 60, y + 6}, GameWindow_isHoverYellow) > 20;
    };
    if (!GameWindow_waitFor(g.game.window, hovered, 60000, &g.game.last)) {
        ADD_FAILURE() << "the button at " << x << ", " << y << " was never drawn under the pointer";
        return false;
    }
    xdotool({"mousedown", "1"});
    int64_t until = Clock_millis() + 60000;
    bool acted = done();
    while (!acted && Clock_millis() < until) {
        usleep(50000);
        acted = done();
    }
    xdotool({"mouseup", "1"});
    xdotool({"mousemove", "--window", windowId(g), "1", "1"});  // away from every button
    EXPECT_TRUE(acted) << "the click at " << x << ", " << y << " did nothing";
    return acted;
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
    ASSERT_TRUE(Test_startGame(&g.game, dir, {}, hudShown)) << g.game.trouble;
}

void closeGame(RunningGame& g)
{
    ASSERT_TRUE(X11_requestClose(g.game.window));
    std::string out, err;
    EXPECT_EQ(Process_wait(g.game.proc, 240000, &out, &err), 0) << err;
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// For click(): options.txt holds that line.
std::function<bool()> optionSaved(const std::string& dir, const std::string& line)
{
    return [=] { return readFile(dir + "/options.txt").find(line + "\n") != std::string::npos; };
}

// GUI points inside buttons, away from their labels (854 x 480: W 427).
const std::pair<int, int> kMenuOptions{118, 70}, kMenuBack{118, 190};
const std::pair<int, int> kOptionsDone{118, 218}, kOptionsMusic{63, 50};

// Escape, then "Options...".
void openOptions(RunningGame& g)
{
    pressKey(g, "Escape");
    ASSERT_TRUE(waitForButtons(g, {kMenuOptions, kMenuBack}, 2)) << "no game menu after Escape";
    auto optionsShown = [&g] {
        return X11_capture(g.game.window, &g.game.last) &&
               isButtonGrey(g.game.last, 2 * kOptionsDone.first + 1, 2 * kOptionsDone.second + 1);
    };
    ASSERT_TRUE(click(g, 2 * 213, 2 * 70, optionsShown)) << "no options screen";
    ASSERT_TRUE(waitForButtons(g, {kOptionsDone, kOptionsMusic}, 2)) << "no options screen";
}

}  // namespace

TEST(GameMenus, EscapeOptionsResizeScreenshotAndOptionsKept)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    std::string dir = Test_gameDir("menus");
    RunningGame g;
    ASSERT_NO_FATAL_FAILURE(start(g, dir));
    EXPECT_FALSE(isButtonGrey(g.game.last, 237, 141) && isButtonGrey(g.game.last, 237, 381)) << "a menu before Escape";

    ASSERT_NO_FATAL_FAILURE(openOptions(g));
    X11_writePng(g.game.last, dir + "/options.png");
    click(g, 2 * 293, 2 * 74, optionSaved(dir, "showFrameRate:true"));  // "Show FPS" (row 3)
    click(g, 2 * 133, 2 * 98, optionSaved(dir, "viewDistance:1"));      // "Render distance" (row 4): FAR -> NORMAL
    std::string saved = readFile(dir + "/options.txt");
    EXPECT_NE(saved.find("showFrameRate:true\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("viewDistance:1\n"), std::string::npos) << saved;

    // 1280 x 720: three pixels a unit, W 426. The open screen is drawn for the new size.
    xdotool({"windowsize", windowId(g), "1280", "720"});
    EXPECT_TRUE(waitForButtons(g, {{118, 218}, {63, 50}}, 3)) << "options not redrawn at 1280 x 720";
    // 1280 x 480: W 640, so every button moves: "Done" now starts at x 220.
    xdotool({"windowsize", windowId(g), "1280", "480"});
    ASSERT_TRUE(waitForButtons(g, {{225, 218}, {170, 50}}, 2)) << "options not laid out again for W 640";
    EXPECT_FALSE(isButtonGrey(g.game.last, 2 * 118, 2 * 218 + 1)) << "a button left at the old place";

    pressKey(g, "F2");
    std::string shots = dir + "/screenshots";
    // Read once it loads whole: the game may still be writing it when it shows.
    std::string png;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = nullptr;
    int64_t until = Clock_millis() + 60000;
    while (!pixels && Clock_millis() < until) {
        usleep(100000);
        if (DIR* d = opendir(shots.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name.size() == 23 && name.substr(19) == ".png") png = shots + "/" + name;
            }
            closedir(d);
        }
        if (!png.empty()) pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    }
    ASSERT_FALSE(png.empty()) << "F2 wrote no screenshots/YYYY-MM-DD_HH.MM.SS.png";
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
    ASSERT_NO_FATAL_FAILURE(start(again, dir));
    ASSERT_NO_FATAL_FAILURE(openOptions(again));
    click(again, 2 * 293, 2 * 74, optionSaved(dir, "showFrameRate:false"));
    click(again, 2 * 133, 2 * 98, optionSaved(dir, "viewDistance:2"));
    saved = readFile(dir + "/options.txt");
    EXPECT_NE(saved.find("showFrameRate:false\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("viewDistance:2\n"), std::string::npos) << saved;
    closeGame(again);
}
