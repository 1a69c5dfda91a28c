// Saving never loses the last good level: failed saves keep the old file and say
// so once, a save killed at any moment leaves a loadable file, a file that does
// not load is kept aside, and background saves write what was there when asked.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>  // chmod
#include <unistd.h>    // geteuid
#endif

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "level_fixture.h"
#include "persist/background_save.h"
#include "persist/level_load.h"
#include "platform/clock.h"

namespace {

class LevelSaveTest : public ::testing::Test {
protected:
    std::string dir = Test_tempDir("level_save");
    std::string path = dir + "/level.dat";
};

int lineCount(const std::string& text)
{
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

bool exists(const std::string& p)
{
    std::error_code e;
    return std::filesystem::exists(std::filesystem::symlink_status(p, e));
}

// The CRC-32 of the blocks of a level file, or 0 when it does not load.
uint32_t loadedCrc(const std::string& p)
{
    World w(4, 4, 4);
    LevelGraph graph;
    if (!LevelFile_load(&w.level, p.c_str(), &graph)) return 0;
    SaveContext ctx = w.ctx();
    LevelFile_restoreEntities(&ctx, &graph);
    return crcOf(w.level.blocks, (size_t)w.level.width * w.level.height * w.level.depth);
}

TEST_F(LevelSaveTest, AFailedSaveKeepsTheOldFileAndSaysSoOnce)
{
    World old;
    Level_setTileNotifyNone(&old.level, 3, 3, 3, BLOCK_METAL_1);
    SaveContext oldCtx = old.ctx();
    ASSERT_TRUE(LevelFile_save(&oldCtx, path.c_str()));
    std::vector<uint8_t> before = readFile(path);

    World next;
    SaveContext ctx = next.ctx();
    struct Case {
        const char* what;
        std::string target;
        std::function<void()> prepare;
    } cases[] = {
        {"the temporary name is taken by a directory", path, [&] { std::filesystem::create_directory(path + ".tmp"); }},
        {"no such directory", dir + "/missing/level.dat", [] {}},
#ifndef _WIN32
        {"read-only directory", path, [&] { chmod(dir.c_str(), 0555); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifndef _WIN32
        if (std::string(c.what) == "read-only directory" && geteuid() == 0) continue;  // root writes anyway
#endif
        c.prepare();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LevelFile_save(&ctx, c.target.c_str()));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find("Could not save"), std::string::npos) << err;
        EXPECT_EQ(readFile(path), before);
#ifndef _WIN32
        chmod(dir.c_str(), 0755);
#endif
        std::error_code e;
        std::filesystem::remove(path + ".tmp", e);
    }
    EXPECT_FALSE(exists(path + ".tmp"));
}

#ifndef _WIN32
// The write itself fails part-way (the file size limit stands in for a full disk).
TEST_F(LevelSaveTest, AWriteFailingMidwayKeepsTheOldFile)
{
    World big(128, 128, 64);
    std::mt19937 rng(7);
    for (int i = 0; i < 128 * 128 * 64; i++) big.level.blocks[i] = (uint8_t)(rng() % 50);  // hardly compresses
    SaveContext ctx = big.ctx();
    std::string in = dir + "/in.dat";
    ASSERT_TRUE(LevelFile_save(&ctx, in.c_str()));
    World small;
    SaveContext smallCtx = small.ctx();
    ASSERT_TRUE(LevelFile_save(&smallCtx, path.c_str()));
    std::vector<uint8_t> before = readFile(path);

    std::string command =
        "trap '' XFSZ; ulimit -f 64; exec '" + Test_binPath("stonewick-level") + "' resave '" + in + "' '" + path + "'";
    ChildProcess p = Process_start("/bin/sh", {"-c", command}, {"ASAN_OPTIONS=detect_leaks=0"});
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 120000, &out, &err), 1) << err;
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find("Could not save"), std::string::npos) << err;
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(exists(path + ".tmp"));
}
#endif  // needs a POSIX shell and its ulimit

// The level tool re-saves through the game's writer; killed at a random moment,
// it must leave either the old level or the new one, whole.
TEST_F(LevelSaveTest, KilledMidSaveTheFileStillLoads)
{
    std::string tool = Test_binPath("stonewick-level");
    std::string a = dir + "/a.dat", b = dir + "/b.dat";
    for (auto [file, seed] : {std::pair{a, "1"}, std::pair{b, "2"}}) {
        ChildProcess p =
            Process_start(tool, {"generate", "--seed", seed, "--out", file}, {"ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_EQ(Process_wait(p, 120000), 0);
    }
    uint32_t crcA = loadedCrc(a), crcB = loadedCrc(b);
    ASSERT_NE(crcA, crcB);
    ASSERT_EQ(rename(a.c_str(), path.c_str()), 0);
    a = path;

    // How long one whole re-save takes here; kills land anywhere up to a bit past it.
    int64_t start = Clock_nanos();
    ChildProcess timed = Process_start(tool, {"resave", b, dir + "/timed.dat"}, {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(Process_wait(timed, 120000), 0);
    int64_t micros = (Clock_nanos() - start) / 1000;

    std::mt19937 rng(12345);
    std::string sources[2] = {b, dir + "/timed.dat"};
    int interrupted = 0;
    for (int round = 0; round < 30; round++) {
        SCOPED_TRACE(round);
        ChildProcess p =
            Process_startToKill(tool, {"resave", sources[round % 2], path}, {"ASAN_OPTIONS=detect_leaks=0"});
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (uint64_t)(micros * 6 / 5 + 1)));
        Process_signal(p, SIGKILL);
        int status = Process_wait(p, 120000);
        interrupted += status == 128 + SIGKILL;
        uint32_t crc = loadedCrc(path);
        ASSERT_TRUE(crc == crcA || crc == crcB) << "level.dat does not load after a kill: " << LevelFile_lastError();
    }
    EXPECT_GT(interrupted, 0);
}

TEST_F(LevelSaveTest, AFileThatDoesNotLoadIsKeptAside)
{
    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = 5;
    Level level{};
    for (const char* junk : {"first", "second", "third"}) {
        SCOPED_TRACE(junk);
        ASSERT_TRUE(writeFile(path, std::vector<uint8_t>(junk, junk + strlen(junk))));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Level_load(&level, 32, 32, 16, path.c_str(), &config, nullptr));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find("kept as " + path + ".bad"), std::string::npos) << err;
        EXPECT_FALSE(exists(path));
        EXPECT_EQ(level.width, 32);  // a new level in its place
    }
    auto text = [](const std::string& p) {
        std::vector<uint8_t> b = readFile(p);
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(text(path + ".bad"), "third");
    EXPECT_EQ(text(path + ".bad.1"), "second");
    EXPECT_EQ(text(path + ".bad.2"), "first");

    // No file: a new level, nothing kept, nothing said.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Level_load(&level, 32, 32, 16, path.c_str(), &config, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(exists(path + ".bad.3"));

    // A good file is read and stays.
    World w;
    SaveContext ctx = w.ctx();
    ASSERT_TRUE(LevelFile_save(&ctx, path.c_str()));
    EXPECT_TRUE(Level_load(&level, 32, 32, 16, path.c_str(), &config, nullptr));
    EXPECT_EQ(level.width, 16);
    EXPECT_TRUE(exists(path));
    Level_destroy(&level);
}

// Waits for a background save to finish and returns its message.
std::string finish(BackgroundSave* s)
{
    char message[300];
    for (int i = 0; i < 6000; i++) {
        if (BackgroundSave_poll(s, message, sizeof message)) return message;
        Platform_sleepMillis(10);
    }
    return "still running";
}

TEST_F(LevelSaveTest, BackgroundSavesWriteTheWorldAsItWasWhenAsked)
{
    World w(64, 64, 32);
    Level_setTileNotifyNone(&w.level, 5, 5, 5, BLOCK_METAL_1);
    w.player.e.x = 12.5f;
    SaveContext ctx = w.ctx();
    BackgroundSave save;
    char message[300];
    ASSERT_TRUE(BackgroundSave_start(&save, &ctx, path.c_str(), message, sizeof message)) << message;
    // The game goes on while the worker writes.
    Level_setTileNotifyNone(&w.level, 5, 5, 5, BLOCK_METAL_2);
    w.player.e.x = 30.0f;
    EXPECT_EQ(finish(&save), "Level saved");

    World back;
    LevelGraph graph;
    ASSERT_TRUE(LevelFile_load(&back.level, path.c_str(), &graph));
    SaveContext backCtx = back.ctx();
    ASSERT_TRUE(LevelFile_restoreEntities(&backCtx, &graph));
    EXPECT_EQ(Level_getTile(&back.level, 5, 5, 5), BLOCK_METAL_1);
    EXPECT_EQ(back.player.e.x, 12.5f);

    // A failing one says why, on the chat line's message and once on standard error.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(BackgroundSave_start(&save, &ctx, (dir + "/missing/level.dat").c_str(), message, sizeof message));
    std::string result = finish(&save);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.rfind("Could not save the level: cannot create", 0), 0u) << result;
    EXPECT_EQ(lineCount(err), 1) << err;
    BackgroundSave_wait(&save);
}

}  // namespace
