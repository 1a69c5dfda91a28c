// The installed game: cmake --install into a fresh prefix, then the launcher
// started from an unrelated directory runs the game in the player's data folder
// and finds the installed resources there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"

namespace {

// Installs the build into an empty prefix, checks that the expected files landed there, then
// starts the installed programs one after another from a folder that holds no game files. The
// launcher run gets its own XDG_DATA_HOME, so the save and resources it leaves can be told apart
// from the starting folder. The later runs skip the launcher and must find their resources from
// the install alone. Each run needs the prefix filled by the first step, and its stderr is
// searched only after the process has ended.
TEST(Install, TheLauncherRunsTheGameInTheDataFolderWithTheInstalledResources)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    std::string root = Test_tempDir("install");
    std::string prefix = root + "/prefix", data = root + "/data", elsewhere = root + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    std::string build = Test_binPath("x");
    // Cuts at the last "/bin/" to get the build tree from a binary's path: "/b/bin/x" becomes
    // "/b". The name "x" is a placeholder and need not exist.
    build = build.substr(0, build.rfind("/bin/"));
    ChildProcess install = Process_start(STONEWICK_CMAKE, {"--install", build, "--prefix", prefix});
    std::string out, err;
    ASSERT_EQ(Process_wait(install, 120000, &out, &err), 0) << out << err;
    // Each path starts with a slash because it is appended straight to the prefix. EXPECT lets one
    // run report every missing file.
    for (const char* f : {"/bin/stonewick", "/bin/stonewick-server", "/bin/stonewick-level", "/lib/stonewick/stonewick",
                          "/share/stonewick/resources/terrain.png", "/share/applications/stonewick.desktop",
                          "/share/icons/hicolor/64x64/apps/stonewick.png"})
        EXPECT_EQ(access((prefix + f).c_str(), F_OK), 0) << f;

    ChildProcess game = Process_start(prefix + "/bin/stonewick", {},
                                      {"ASAN_OPTIONS=detect_leaks=0", "XDG_DATA_HOME=" + data}, elsewhere);
    X11WindowInfo window = X11_findWindow("Stonewick", 60000, game.pid);
    EXPECT_NE(window.id, 0u) << "no game window appeared";
    X11Capture cap;
    // The world drawn: the game is up, past loading its resources.
    EXPECT_TRUE(GameWindow_waitFor(window.id, GameWindow_worldDrawn, 120000, &cap)) << "the world was never drawn";
    // The world is saved on the way out, so level.dat can be checked only after this signal and
    // the wait for exit code 0.
    Process_signal(game, SIGTERM);
    EXPECT_EQ(Process_wait(game, 240000, &out, &err), 0) << err;
    EXPECT_EQ(err.find("Failed to load"), std::string::npos) << err;
    EXPECT_EQ(err.find("failed to load"), std::string::npos) << err;
    std::string folder = data + "/stonewick";
    // access follows symbolic links, so a linked resources folder passes as well as a copied one.
    EXPECT_EQ(access((folder + "/resources/terrain.png").c_str(), R_OK), 0);
    struct stat st;
    EXPECT_EQ(stat((folder + "/screenshots").c_str(), &st), 0);
    EXPECT_EQ(access((folder + "/level.dat").c_str(), F_OK), 0) << "the game saves where it runs";
    // A save here would mean the game kept the caller's working directory.
    EXPECT_NE(access((elsewhere + "/level.dat").c_str(), F_OK), 0);

    // Started without the launcher, from a folder with no resources/, the game
    // and the view tool find the installed ones beside themselves.
    ChildProcess direct = Process_start(prefix + "/lib/stonewick/stonewick", {"--bench-frames", "600"},
                                        {"ASAN_OPTIONS=detect_leaks=0"}, elsewhere);
    window = X11_findWindow("Stonewick", 60000, direct.pid);
    ASSERT_NE(window.id, 0u) << "no game window appeared";
    EXPECT_TRUE(GameWindow_waitFor(window.id, GameWindow_worldDrawn, 120000, &cap)) << "the world was never drawn";
    Process_signal(direct, SIGTERM);
    EXPECT_EQ(Process_wait(direct, 240000, &out, &err), 0) << err;
    // Leaving off the first letter matches both "Failed" and "failed".
    EXPECT_EQ(err.find("ailed to load"), std::string::npos) << err;
    ChildProcess view = Process_start(prefix + "/bin/stonewick-view", {elsewhere + "/view.png", "--half"},
                                      {"ASAN_OPTIONS=detect_leaks=0"}, elsewhere);
    EXPECT_EQ(Process_wait(view, 240000, &out, &err), 0) << err;
    EXPECT_EQ(err.find("ailed to load"), std::string::npos) << err;
    EXPECT_EQ(access((elsewhere + "/view.png").c_str(), F_OK), 0);
}

}  // namespace
