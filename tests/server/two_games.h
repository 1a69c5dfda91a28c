// Two real games on one stonewick-server for the end-to-end tests: a second
// virtual display for the second game, each game's process, window and
// display, and small helpers to find and picture the players.
#pragma once
#include "server_fixture.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "persist/level_file.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/server_program.h"
#include "support/xdo.h"

// The helpers are inline: each test that includes this uses only some of them.
namespace {

const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";
const int kRedCloth = 21;

// Saves the level with a new game's player at its spawn, as the server loads
// it; the level goes into a world record and is freed with it.
inline void saveLevelFile(Level* level, const std::string& path)
{
    Level_calcLightDepths(level, 0, 0, level->width, level->height);
    auto world = std::make_unique<WorldSim>();
    WorldSim_init(world.get(), nullptr);
    Level_destroy(&world->level);
    world->level = *level;
    *level = Level{};
    WorldSim_levelIn(world.get(), WORLD_LEVEL_LOADED, nullptr);
    SaveContext ctx = SaveContext_of(world.get());
    bool saved = LevelFile_save(&ctx, path.c_str());
    WorldSim_destroy(world.get());
    ASSERT_TRUE(saved);
}

// A 32 x 32 x 16 grass level, the spawn at (16.5, 16.5) looking along -z, with
// red walls six and ten blocks away either way: behind whoever a player looks
// at, so that a name tag shows white on red rather than on clouds.
inline void writeLevel(const std::string& path)
{
    Level level{};
    FlatLevel_make(&level);
    for (int x = 8; x <= 24; x++)
        for (int y = 8; y <= 13; y++) {
            level.blocks[(y * level.height + 6) * level.width + x] = kRedCloth;
            level.blocks[(y * level.height + 26) * level.width + x] = kRedCloth;
        }
    Level_setSpawn(&level, 16, 10, 16, 0.0f);
    saveLevelFile(&level, path);
}

// The top of the highest solid block at or below height y under a box's
// footprint in a client's copy: any column a player's box stands over holds
// it up (it may stand at a hole's edge).
inline float groundUnder(const Level* level, const AABB& box, float y)
{
    float top = 0.0f;
    int y0 = std::min((int)y, level->depth - 1);
    for (int bx = (int)std::floor(box.x0); bx <= (int)std::floor(box.x1); bx++)
        for (int bz = (int)std::floor(box.z0); bz <= (int)std::floor(box.z1); bz++)
            for (int by = y0; by >= 0; by--)
                if (Level_isSolidTile(level, bx, by, bz)) {
                    top = std::max(top, (float)by + 1.0f);
                    break;
                }
    return top;
}

// A second Xvfb on a free display number.
struct SecondDisplay {
    ChildProcess proc;
    std::string name;

    bool start()
    {
        const char* xvfb = "/usr/bin/Xvfb";
        if (access(xvfb, X_OK) != 0) return false;
        int tried = 0;
        for (int n = 141; n < 200 && tried < 5; n++) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(lock.c_str(), F_OK) == 0 || access(sock.c_str(), F_OK) == 0) continue;
            tried++;
            proc = Process_start(xvfb, {":" + std::to_string(n), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            for (int i = 0; i < 100 && access(sock.c_str(), F_OK) != 0; i++) usleep(100000);
            if (access(sock.c_str(), F_OK) == 0) {
                name = ":" + std::to_string(n);
                return true;
            }
            stop();  // lost a race for the number: the next one
        }
        return false;
    }
    void stop()
    {
        if (proc.pid < 0) return;
        Process_signal(proc, SIGTERM);
        Process_wait(proc, 30000);
        proc = ChildProcess{};
    }
    ~SecondDisplay() { stop(); }
};

// One of the two games: its process, its window and the display it is on.
struct Game {
    ChildProcess proc;
    unsigned long window = 0;
    std::string display;

    // Starts the game on its display joining the server on port as name, in a
    // fresh game folder named after tag, with the environment's entries env.
    void join(int port, const char* name, const std::string& tag, std::vector<std::string> env = {})
    {
        env.push_back(kGameAsan);
        env.push_back("DISPLAY=" + display);
        proc = Process_start(Test_binPath("stonewick"), {"127.0.0.1", std::to_string(port), name}, env,
                             Test_gameDir(tag));
    }
    // Its window within a minute; false when none appears.
    bool findWindow()
    {
        ScopedDisplay on(display);
        window = X11_findWindow("Stonewick", 60000, proc.pid).id;
        return window != 0;
    }
    // Waits up to two minutes for the world drawn, then gives the window the focus.
    bool drawnAndFocused(X11Capture* cap)
    {
        ScopedDisplay on(display);
        return GameWindow_waitFor(window, GameWindow_worldDrawn, 120000, cap) && Xdo_focus(window);
    }

    X11Capture capture()
    {
        ScopedDisplay on(display);
        X11Capture cap;
        GameWindow_capture(window, &cap);
        return cap;
    }
    bool waitFor(const std::function<bool(const X11Capture&)>& matches, X11Capture* cap, int millis = 30000)
    {
        ScopedDisplay on(display);
        return GameWindow_waitFor(window, matches, millis, cap);
    }
    bool xdo(const std::string& args)
    {
        ScopedDisplay on(display);
        return Xdo(args);
    }
    void look(int dx, int dy)
    {
        ScopedDisplay on(display);
        Xdo_look(dx, dy);
    }
    bool type(const std::string& text)
    {
        ScopedDisplay on(display);
        return Xdo_type(text);
    }
};

// The remote player of that name as the watching client knows it, or null.
inline NetworkPlayer* playerNamed(TestClient& c, const char* name)
{
    for (int id = 0; id < 128; id++) {
        NetworkPlayer* p = c.remote(id);
        if (p && strcmp(p->name, name) == 0) return p;
    }
    return nullptr;
}

// Side by side, for the picture in the docs.
inline X11Capture sideBySide(const X11Capture& a, const X11Capture& b)
{
    X11Capture both;
    both.width = a.width + b.width;
    both.height = std::max(a.height, b.height);
    both.rgb.assign((size_t)both.width * both.height * 3, 0);
    for (int y = 0; y < both.height; y++) {
        if (y < a.height)
            std::copy_n(&a.rgb[(size_t)y * a.width * 3], a.width * 3, &both.rgb[(size_t)y * both.width * 3]);
        if (y < b.height)
            std::copy_n(&b.rgb[(size_t)y * b.width * 3], b.width * 3,
                        &both.rgb[((size_t)y * both.width + a.width) * 3]);
    }
    return both;
}

}  // namespace
