// The single-player level file in the running game: "level.dat" read at start-up,
// saved in the background every five minutes of play and from the game menu, and
// saved once more at shutdown. The frame-rate probe and multiplayer never touch it.
#include <cstdio>

#include "game/game.h"
#include "persist/background_save.h"
#include "persist/level_file.h"
#include "persist/level_load.h"

static const char* const kLevelPath = "level.dat";
// Five minutes of play at 20 ticks a second.
static const int32_t kAutosaveTicks = 5 * 60 * 20;

static BackgroundSave backgroundSave;
static int32_t ticksSinceSave;
static char finishedMessage[300];
static bool messageWaiting;

static bool ownsLevelFile()
{
    return !game.cmd.host[0] && game.benchFrameSeconds <= 0;
}

static SaveContext saveContext()
{
    return SaveContext_of(&game.level, &game.player, &game.entities);
}

bool Game_loadLevel()
{
    return Level_load(&game.level, 256, 256, 64, kLevelPath, &game.levelGen);
}

bool Game_restoreEntities()
{
    SaveContext ctx = saveContext();
    bool restored = LevelFile_restoreEntities(&ctx);
    if (restored) Entity_beginTick(&game.player.e);  // the first frames interpolate from where it stands
    return restored;
}

bool Game_saveLevel(char* message, size_t size)
{
    if (!ownsLevelFile()) {
        snprintf(message, size, "Levels are saved in single-player only");
        return false;
    }
    SaveContext ctx = saveContext();
    bool started = BackgroundSave_start(&backgroundSave, &ctx, kLevelPath, message, size);
    if (started) ticksSinceSave = 0;
    return started;
}

const char* Game_takeSaveMessage()
{
    if (!messageWaiting) return nullptr;
    messageWaiting = false;
    return finishedMessage;
}

void Game_levelSavingTick()
{
    if (!ownsLevelFile()) return;
    if (BackgroundSave_poll(&backgroundSave, finishedMessage, sizeof finishedMessage)) messageWaiting = true;
    if (++ticksSinceSave < kAutosaveTicks) return;
    char message[300];
    Game_saveLevel(message, sizeof message);  // a save still running leaves this one out
    ticksSinceSave = 0;
}

void Game_saveAtShutdown()
{
    if (!ownsLevelFile()) return;
    BackgroundSave_wait(&backgroundSave);
    char ignored[300];
    BackgroundSave_poll(&backgroundSave, ignored, sizeof ignored);
    SaveContext ctx = saveContext();
    LevelFile_save(&ctx, kLevelPath);
}
