// The single-player level file in the running game: "level.dat" read at start-up,
// saved in the background every five minutes of play and from the game menu, and
// saved once more at shutdown. The frame-rate probe and multiplayer never touch it.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/level_saving.h"
#include "game/probe.h"
#include "persist/background_save.h"
#include "persist/level_file.h"
#include "persist/level_load.h"

static const char* const kLevelPath = "level.dat";
// Five minutes of play at 20 ticks a second.
static const int32_t kAutosaveTicks = 5 * 60 * 20;

static BackgroundSave backgroundSave;
static int32_t ticksSinceSave;
static bool askedForSave;  // the running save was asked for from the menu

static bool ownsLevelFile()
{
    return !game.cmd.host[0] && !Probe_running();
}

static SaveContext saveContext()
{
    return SaveContext_of(&game.world);
}

bool Game_loadLevel(LevelGraph* graph)
{
    return Level_load(&game.world.level, 256, 256, 64, kLevelPath, &game.levelGen, graph);
}

bool Game_restoreEntities(LevelGraph* graph)
{
    if (!ownsLevelFile()) return false;  // a server's level or the probe's has none of ours
    SaveContext ctx = saveContext();
    bool restored = LevelFile_restoreEntities(&ctx, graph);
    if (restored) Entity_beginTick(&game.world.player.e);  // the first frames interpolate from where it stands
    return restored;
}

static bool startSave(char* message, size_t size)
{
    SaveContext ctx = saveContext();
    bool started = BackgroundSave_start(&backgroundSave, &ctx, kLevelPath, message, size);
    if (started) ticksSinceSave = 0;
    return started;
}

void Game_saveLevel()
{
    char message[CHAT_LINE_BYTES];
    if (!ownsLevelFile()) {
        Chat_addLine(&game.chat, "Levels are saved in single-player only");
        return;
    }
    if (startSave(message, sizeof message)) {
        askedForSave = true;
    } else {
        Chat_addLine(&game.chat, message);
    }
}

void Game_levelSavingTick()
{
    if (!ownsLevelFile()) return;
    char message[CHAT_LINE_BYTES + 256];
    // A save asked for says how it went; an autosave speaks only when it fails
    // (standard error has the line either way).
    if (BackgroundSave_poll(&backgroundSave, message, sizeof message)) {
        if (askedForSave || strcmp(message, "Level saved") != 0) Chat_addLine(&game.chat, message);
        askedForSave = false;
    }
    if (++ticksSinceSave < kAutosaveTicks) return;
    startSave(message, sizeof message);  // a save still running leaves this one out
    ticksSinceSave = 0;
}

void Game_saveAtShutdown()
{
    if (!ownsLevelFile()) return;
    BackgroundSave_wait(&backgroundSave);
    char ignored[512];
    BackgroundSave_poll(&backgroundSave, ignored, sizeof ignored);
    SaveContext ctx = saveContext();
    LevelFile_save(&ctx, kLevelPath);
}
