// Starts the real game binary in a real window (under Xvfb in scripts/test).
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <unistd.h>

#include "screenshot/x11_window.h"
#include "support/process.h"

namespace {

// The game drives Mesa, whose unloaded driver leaves allocations LeakSanitizer
// cannot attribute; every other sanitizer check stays on.
const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";
// Leaks reported but not failing the run: the test reads the report and
// fails on those made by our own code.
const std::vector<std::string> kGameLeakCheck = {"ASAN_OPTIONS=detect_leaks=1", "LSAN_OPTIONS=exitcode=0"};

struct Game {
    ChildProcess proc;
    X11WindowInfo window;
};

// The leaks in a LeakSanitizer report allocated by code of this repository
// (a stack frame in src/ or tools/), each with its stack.
std::string ownLeaks(const std::string& err)
{
    std::string own;
    size_t at = 0;
    while ((at = err.find(" leak of ", at)) != std::string::npos) {
        size_t begin = err.rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        size_t end = err.find("\n\n", at);
        if (end == std::string::npos) end = err.size();
        std::string block = err.substr(begin, end - begin);
        if (block.find(Test_sourceDir() + "/src/") != std::string::npos ||
            block.find(Test_sourceDir() + "/tools/") != std::string::npos) {
            own += block + "\n";
        }
        at = end;
    }
    return own;
}

void requireDisplay()
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
}

Game startGame(const std::string& dir, const std::vector<std::string>& env = {kGameAsan})
{
    Game g;
    g.proc = Process_start(Test_binPath("stonewick"), {}, env, dir);
    g.window = X11_findWindow("Stonewick", 20000, g.proc.pid);
    return g;
}

}  // namespace

// Closing also lets go of everything the game made: in the sanitizer build
// the leak report at exit names nothing of ours (the renderer's chunks,
// models and batches included).
TEST(GameWindow, OpensDrawsAndClosesWithTheWindow)
{
    requireDisplay();
    Game g = startGame(Test_gameDir("window"), kGameLeakCheck);
    ASSERT_NE(g.window.id, 0u) << "no game window appeared";
    EXPECT_EQ(g.window.title, "Stonewick 0.30");
    EXPECT_EQ(g.window.width, 854);
    EXPECT_EQ(g.window.height, 480);

    // Once the level is made the world is drawn from the spawn, and some sky
    // shows: sky, fog or cloud colours, all full blue, none as red-poor as the
    // start-up clear colour. The level is a new random one each run, so the
    // whole frame is searched, not one row (a hill or a trunk may fill the top).
    bool sawSky = false;
    X11Capture cap;
    for (int attempt = 0; attempt < 1200 && !sawSky; attempt++) {  // up to 2 minutes on a loaded machine
        if (X11_capture(g.window.id, &cap)) {
            for (size_t i = 0; i + 2 < cap.rgb.size() && !sawSky; i += 3 * 3) {
                const uint8_t* px = &cap.rgb[i];
                bool clearColour = std::abs(px[0] - 128) <= 1 && std::abs(px[1] - 204) <= 1;
                sawSky = !clearColour && px[2] == 255 && px[1] >= 200 && px[0] >= 140;
            }
        }
        if (!sawSky) usleep(100000);
    }
    if (!sawSky) {
        std::string shot = Test_tempDir("window-shot") + "/last.png";
        X11_writePng(cap, shot);
        ADD_FAILURE() << "no sky in the game window; last capture saved to " << shot;
    }

    ASSERT_TRUE(X11_requestClose(g.window.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(g.proc, 30000, &out, &err), 0) << err;
    EXPECT_EQ(ownLeaks(err), "");
}

TEST(GameWindow, SigtermClosesLikeTheWindow)
{
    requireDisplay();
    Game g = startGame(Test_gameDir("sigterm"));
    ASSERT_NE(g.window.id, 0u);
    Process_signal(g.proc, SIGTERM);
    std::string out, err;
    EXPECT_EQ(Process_wait(g.proc, 30000, &out, &err), 0) << err;
}

TEST(GameWindow, NoDisplayFailsWithBothMessages)
{
    ChildProcess p = Process_start(Test_binPath("stonewick"), {}, {"DISPLAY=", "WAYLAND_DISPLAY=", kGameAsan});
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 30000, &out, &err), 1);
    EXPECT_NE(err.find("Failed to initialize GLFW\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to initialize game\n"), std::string::npos) << err;
}
