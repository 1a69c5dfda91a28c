// "Save level.." from the game menu: a save now, in the background, and a line
// in the chat history saying how it went; saves that fail say why, each time.
#ifndef _WIN32
#include <sys/resource.h>  // the file-size limit standing in for a full disk
#endif
#include <unistd.h>

#include <csignal>
#include <string>

#include "game/level_saving.h"
#include "game_fixture.h"
#include "support/process.h"

TEST_F(GameLevel, SaveLevelWritesTheFileAndSaysSoInTheChat)
{
    std::string dir = Test_tempDir("save-level");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Game_saveLevel();
    // The save runs on a worker; the tick takes its result.
    for (int i = 0; i < 500 && game.chat.count == 0; i++) {
        usleep(10000);
        Game_levelSavingTick();
    }
    bool saved = access("level.dat", F_OK) == 0;
    bool leftTemporary = access("level.dat.tmp", F_OK) == 0;
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(game.chat.count, 1);
    EXPECT_STREQ(game.chat.lines[0].text, "Level saved");
    EXPECT_TRUE(saved);
    EXPECT_FALSE(leftTemporary);
}

TEST_F(GameLevel, SaveLevelInMultiplayerSaysWhyNot)
{
    snprintf(game.cmd.host, sizeof game.cmd.host, "%s", "localhost");
    Game_saveLevel();
    ASSERT_EQ(game.chat.count, 1);
    EXPECT_STREQ(game.chat.lines[0].text, "Levels are saved in single-player only");
}

namespace {

// The game's own folder for one test: the level file is "level.dat" in the
// working directory, so the test runs there and goes back after.
class SaveFailures : public GameLevel {
protected:
    std::string dir;
    char cwd[4096] = {};
    void SetUp() override
    {
        GameLevel::SetUp();
        dir = Test_tempDir("save-failures");
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        Test_makeWritable(dir);
        EXPECT_EQ(chdir(cwd), 0);
        GameLevel::TearDown();
    }
    // Ticks the saving until a line comes into the chat (or five seconds pass).
    void awaitChatLine()
    {
        int before = game.chat.count;
        for (int i = 0; i < 500 && game.chat.count == before; i++) {
            usleep(10000);
            Game_levelSavingTick();
        }
        ASSERT_GT(game.chat.count, before) << "no word of the save";
    }
    std::string newest() const { return game.chat.lines[0].text; }
};

}  // namespace

// A folder nothing can be created in: the new level's save at start-up says
// so, and so does every "Save level.." after it, until a save goes through.
TEST_F(SaveFailures, AFolderThatCannotBeWrittenSaysSoOnEachSave)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine keeps no Windows permissions on the folders it maps";
#endif
    ASSERT_TRUE(Test_makeReadOnly(dir));
    Game_saveNewLevel();
    awaitChatLine();
    EXPECT_EQ(newest().rfind("Level not saved: cannot create level.dat.tmp: ", 0), 0u) << newest();
    ASSERT_NE(Game_levelSaveProblem(), nullptr);
    EXPECT_EQ(std::string(Game_levelSaveProblem()), newest());

    Game_saveLevel();
    awaitChatLine();
    EXPECT_EQ(game.chat.count, 2) << "each failed save says so";
    EXPECT_EQ(newest().rfind("Level not saved: ", 0), 0u) << newest();

    // A loaded level in such a folder is told at start-up too.
    Game_checkLevelWritable();
    EXPECT_EQ(game.chat.count, 3);
    EXPECT_EQ(newest().rfind("Level not saved: cannot create level.dat.tmp: ", 0), 0u) << newest();

    ASSERT_TRUE(Test_makeWritable(dir));
    Game_saveLevel();
    awaitChatLine();
    EXPECT_EQ(newest(), "Level saved");
    EXPECT_EQ(Game_levelSaveProblem(), nullptr) << "a save that went through ends the warning";
    EXPECT_EQ(access("level.dat", F_OK), 0);
}

#ifndef _WIN32
// A full disk (a file-size limit) during an autosave, which otherwise saves
// silently: the chat says why, and the next good save clears the warning.
TEST_F(SaveFailures, AFullDiskDuringAnAutosaveSaysSo)
{
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    for (int i = 0; i < 5 * 60 * 20 && game.chat.count == 0; i++) Game_levelSavingTick();  // five minutes of play
    awaitChatLine();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(newest().rfind("Level not saved: cannot ", 0), 0u) << newest();
    EXPECT_NE(newest().find("File too large"), std::string::npos) << newest();
    EXPECT_NE(Game_levelSaveProblem(), nullptr);
    EXPECT_NE(access("level.dat", F_OK), 0);
    EXPECT_NE(access("level.dat.tmp", F_OK), 0);

    Game_saveLevel();
    awaitChatLine();
    EXPECT_EQ(newest(), "Level saved");
    EXPECT_EQ(Game_levelSaveProblem(), nullptr);
}
#endif  // POSIX file-size limits
