// "Save level.." from the game menu: a save now, in the background, and a line
// in the chat history saying how it went.
#include <unistd.h>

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
