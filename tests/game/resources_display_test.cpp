// The real game started where its working folder has no resources/: from a
// build folder it finds the repository's beside its bin/, and a copied binary
// with none anywhere opens a screen naming the folders it looked in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"

namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

void requireDisplay()
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
}

// The frame-rate probe (which never touches level.dat) in dir, until it has drawn the world.
void expectWorldDrawnFrom(const std::string& program, const std::string& dir)
{
    ChildProcess p = Process_start(program, {"--bench-frames", "600"}, {kGameAsan}, dir);
    X11WindowInfo w = X11_findWindow("Stonewick", 60000, p.pid);
    ASSERT_NE(w.id, 0u) << "no game window appeared";
    X11Capture cap;
    EXPECT_TRUE(GameWindow_waitFor(w.id, GameWindow_worldDrawn, 120000, &cap)) << "the world was never drawn";
    Process_signal(p, SIGTERM);
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 240000, &out, &err), 0) << err;
    EXPECT_EQ(err.find("Failed to load"), std::string::npos) << err;
    EXPECT_EQ(err.find("failed to load"), std::string::npos) << err;
}

bool errorBackground(const uint8_t* px)
{
    return px[0] >= 0x38 && px[0] <= 0x58 && px[1] >= 0x08 && px[1] <= 0x28 && px[2] >= 0x08 && px[2] <= 0x28;
}

}  // namespace

TEST(Resources, FoundBesideTheProgramFromTheBuildFolder)
{
    requireDisplay();
    std::string bin = Test_binPath("stonewick");
    std::string build = bin.substr(0, bin.rfind("/bin/"));
    struct stat st;
    ASSERT_NE(stat((build + "/resources").c_str(), &st), 0) << "the build folder must have no resources/ of its own";
    expectWorldDrawnFrom(bin, build);
}

TEST(Resources, NoneAnywhereShowsWhereTheyWereLookedFor)
{
    requireDisplay();
    std::string dir = Test_tempDir("no-resources");
    std::string copy = dir + "/stonewick";
    {
        std::ifstream in(Test_binPath("stonewick"), std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    ChildProcess p = Process_start(copy, {}, {kGameAsan}, dir);
    X11WindowInfo w = X11_findWindow("Stonewick", 60000, p.pid);
    ASSERT_NE(w.id, 0u) << "no game window appeared";
    // The error screen's dark red, with white text on it.
    X11Capture cap;
    bool shown = GameWindow_waitFor(
        w.id,
        [](const X11Capture& c) {
            int red = GameWindow_countPixels(c, {0, 0, c.width, c.height}, errorBackground);
            int text = GameWindow_countPixels(c, {0, c.height / 3, c.width, c.height * 2 / 3}, GameWindow_isWhite);
            return red > c.width * c.height / 2 && text > 500;
        },
        60000, &cap);
    std::string shots = Test_tempDir("no-resources-shot");
    X11_writePng(cap, shots + "/no-resources.png");
    EXPECT_TRUE(shown) << "no error screen; capture in " << shots;
    Process_signal(p, SIGTERM);
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 60000, &out, &err), 1) << err;
    EXPECT_NE(err.find("No resources found; looked in:\n" + dir + "/resources\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Failed to load texture"), std::string::npos) << "it went on without them: " << err;
    EXPECT_NE(access((dir + "/level.dat").c_str(), F_OK), 0) << "no level is made without resources";
}
