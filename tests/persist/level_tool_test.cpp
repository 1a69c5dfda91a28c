// stonewick-level with level files: a generated level saved for the game, the
// JSON of a file's level and entities, re-saving old versions, unreadable files.
#include <gtest/gtest.h>

#include "level_fixture.h"

namespace {

// What one finished run of the tool left behind. Tests stream err into their status assertions, so
// a failing run shows the tool's own message.
struct ToolRun {
    int status;
    std::string out, err;
};

// The two outputs are captured separately, which lets tests parse JSON from out and look for
// messages in err.
ToolRun runTool(const std::vector<std::string>& args)
{
    // Leak detection is turned off because AddressSanitizer would otherwise end a leaking run with
    // its own exit status, and the tests compare exact statuses.
    ChildProcess p = Process_start(Test_binPath("stonewick-level"), args, {"ASAN_OPTIONS=detect_leaks=0"});
    ToolRun r;
    r.status = Process_wait(p, 120000, &r.out, &r.err);
    return r;
}

// Searches plain text instead of parsing JSON, so the output must have exactly one space after the
// colon. The first match at or after from wins. stoll stops at the first character that is no
// digit, so "x": 32.5 reads as 32. A missing name gives -999999.
long long field(const std::string& json, const std::string& name, size_t from = 0)
{
    std::string key = "\"" + name + "\": ";
    size_t at = json.find(key, from);
    if (at == std::string::npos) return -999999;
    return std::stoll(json.substr(at + key.size()));
}

// The text of entity k of the info output, up to the next entity.
std::string entity(const std::string& json, int k)
{
    // Starting at the list's key keeps earlier text from counting. Each search begins one
    // character past the last match, so k = 0 stops at the first entity and k = 2 at the third.
    // Past the last entity the result is empty, which callers use to end a loop.
    size_t at = json.find("\"entities\": [");
    for (int i = 0; i <= k && at != std::string::npos; i++) at = json.find("{\"class\"", at + 1);
    if (at == std::string::npos) return "";
    size_t end = json.find("{\"class\"", at + 1);
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(LevelToolFiles, GenerateSavesALevelTheGameLoads)
{
    std::string dir = Test_tempDir("level_tool_files");
    std::string file = dir + "/level.dat";
    ToolRun gen = runTool({"generate", "--seed", "42", "--size", "64x64x32", "--stats", "--out", file});
    ASSERT_EQ(gen.status, 0) << gen.err;
    ToolRun info = runTool({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(field(info.out, "version"), 2);
    EXPECT_EQ(field(info.out, "width"), 64);
    EXPECT_EQ(field(info.out, "depth"), 32);
    // Equal checksums show that the saved blocks are the generated ones without passing the blocks
    // themselves through the output.
    EXPECT_EQ(field(info.out, "blocksCrc32"), field(gen.out, "blocksCrc32"));
    EXPECT_EQ(field(info.out, "xSpawn"), field(gen.out, "xSpawn"));
    // A new game's player at the spawn, then the mobs spawned after generation.
    std::string player = entity(info.out, 0);
    EXPECT_NE(player.find("com.vellor.stonewick.player.Player"), std::string::npos) << info.out;
    EXPECT_EQ(field(player, "x"), field(gen.out, "xSpawn"));
    // The closing bracket is part of the searched text, so this entry must be the last of its
    // list.
    EXPECT_NE(player.find("{\"id\": 46, \"count\": 10}]"), std::string::npos) << player;
    EXPECT_EQ(field(player, "arrows"), 20);
    EXPECT_NE(gen.err.find("Spawning.."), std::string::npos);
    int mobs = 0;
    // Index 0 is the player, so mobs start at 1, and the first empty text ends the loop.
    for (int k = 1; !entity(info.out, k).empty(); k++) {
        EXPECT_NE(entity(info.out, k).find("\"class\": \"com.vellor.stonewick.mob."), std::string::npos);
        mobs++;
    }
    EXPECT_GT(mobs, 0);
}

TEST(LevelToolFiles, InfoListsEveryEntityWithItsLinks)
{
    std::string dir = Test_tempDir("level_tool_files");
    std::string file = dir + "/level.dat";
    {
        // The world exists only in this block, so the checks below depend on the file alone.
        World w;
        w.player.score = 55;
        Mob* zombie = addMob(w, MOB_ZOMBIE, 4.5f, 2.0f, 4.5f);
        zombie->e.health = 13;
        Mob* skeleton = addMob(w, MOB_SKELETON, 6.5f, 2.0f, 6.5f);
        // The links form a chain: skeleton to zombie to player. In the output they become list
        // positions, here player 0, zombie 1 and skeleton 2.
        skeleton->ai.attackTarget = &zombie->e;
        zombie->ai.attackTarget = &w.player.e;
        addItem(w, 8, 2, 8, BLOCK_SAND);
        addArrow(w, 9, 2, 9, &skeleton->e);
        addTnt(w, 10, 2, 10, 17);
        SaveContext ctx = w.ctx();
        ASSERT_TRUE(LevelFile_save(&ctx, file.c_str()));
    }
    ToolRun info = runTool({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    std::string e[6];
    for (int k = 0; k < 6; k++) e[k] = entity(info.out, k);
    EXPECT_EQ(field(e[0], "score"), 55);
    EXPECT_NE(e[1].find("mob.Zombie\""), std::string::npos) << e[1];
    EXPECT_EQ(field(e[1], "health"), 13);
    EXPECT_EQ(field(e[1], "target"), 0);  // the player
    EXPECT_NE(e[2].find("mob.Skeleton\""), std::string::npos) << e[2];
    EXPECT_EQ(field(e[2], "target"), 1);
    EXPECT_EQ(field(e[3], "resource"), BLOCK_SAND);
    EXPECT_EQ(field(e[4], "owner"), 2);
    EXPECT_EQ(field(e[5], "life"), 17);
}

TEST(LevelToolFiles, ResaveMakesAnOldVersionCurrent)
{
    std::string dir = Test_tempDir("level_tool_files");
    // A version 1 file built by hand: four magic bytes, the version byte, then "old" and "me",
    // each behind a two-byte length.
    std::vector<uint8_t> raw = {0x27, 0x1B, 0xB7, 0x88, 0x01, 0x00, 0x03, 'o', 'l', 'd', 0x00, 0x02, 'm', 'e'};
    for (int i = 0; i < 8; i++) raw.push_back(0);
    // Each size is two bytes, high byte first. The 16 x 16 x 16 level then needs the 4096 block
    // bytes below, of which the first 256 are stone.
    for (int size : {16, 16, 16}) raw.push_back(0), raw.push_back((uint8_t)size);
    for (int i = 0; i < 4096; i++) raw.push_back((uint8_t)(i < 256 ? BLOCK_STONE : 0));
    ASSERT_TRUE(gzipFile(dir + "/old.dat", raw));
    ToolRun resave = runTool({"resave", dir + "/old.dat", dir + "/new.dat"});
    ASSERT_EQ(resave.status, 0) << resave.err;
    // The old file is read after the resave, so finding version 1 in it also shows that the input
    // was not rewritten.
    ToolRun before = runTool({"info", dir + "/old.dat"});
    ToolRun after = runTool({"info", dir + "/new.dat"});
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(field(before.out, "version"), 1);
    EXPECT_EQ(field(after.out, "version"), 2);
    EXPECT_EQ(field(after.out, "blocksCrc32"), field(before.out, "blocksCrc32"));
    EXPECT_NE(after.out.find("\"name\": \"old\", \"creator\": \"me\""), std::string::npos) << after.out;
    EXPECT_NE(entity(after.out, 0).find("player.Player"), std::string::npos);  // a new game's player
}

TEST(LevelToolFiles, AFileThatDoesNotLoadSaysWhy)
{
    std::string dir = Test_tempDir("level_tool_files");
    std::vector<uint8_t> bytes = {0x27, 0x1B, 0xB7, 0x88, 0x07};
    ASSERT_TRUE(gzipFile(dir + "/future.dat", bytes));
    for (const std::string& file : {dir + "/future.dat", dir + "/missing.dat"}) {
        for (const char* command : {"info", "resave"}) {
            SCOPED_TRACE(std::string(command) + " " + file);
            std::vector<std::string> args = {command, file};
            // Without an output path resave would stop at its arguments with status 2, as checked
            // below, and never try to load the file.
            if (std::string(command) == "resave") args.push_back(dir + "/out.dat");
            ToolRun r = runTool(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty());
            EXPECT_NE(r.err.find("cannot load " + file + ": "), std::string::npos) << r.err;
        }
    }
    EXPECT_NE(runTool({"info", dir + "/future.dat"}).err.find("version 7"), std::string::npos);
    EXPECT_EQ(runTool({"info"}).status, 2);
    EXPECT_EQ(runTool({"resave", "x"}).status, 2);
}

}  // namespace
