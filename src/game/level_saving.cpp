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
#include "persist/safe_file.h"

static const char* const kLevelPath = "level.dat";
// Five minutes of play at 20 ticks a second.
static const int32_t kAutosaveTicks = 5 * 60 * 20;

static BackgroundSave backgroundSave;
static int32_t ticksSinceSave;
static bool askedForSave;  // the running save was asked for from the menu
// "Level not saved: <reason>" while the last save failed, else empty; the game
// menu and the game-over screen show it.
static char saveProblem[CHAT_LINE_BYTES];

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

// Every failed save says so in the chat history, each time, and is remembered
// for the menus until a save succeeds.
static void saveFailed(const char* reason)
{
    // Cut to what a chat line holds.
    snprintf(saveProblem, sizeof saveProblem, "Level not saved: %.78s", reason);
    Chat_addLine(&game.chat, saveProblem);
}

static bool startSave(char* message, size_t size)
{
    SaveContext ctx = saveContext();
    bool started = BackgroundSave_start(&backgroundSave, &ctx, kLevelPath, message, size);
    if (started) ticksSinceSave = 0;
    return started;
}

// The result of a finished save, if one has finished: true when it was saved.
static bool takeResult(bool* finished)
{
    char message[CHAT_LINE_BYTES + 256];
    *finished = BackgroundSave_poll(&backgroundSave, message, sizeof message);
    if (!*finished) return false;
    if (backgroundSave.ok) {
        saveProblem[0] = '\0';
        return true;
    }
    saveFailed(backgroundSave.why[0] ? backgroundSave.why : message);
    return false;
}

const char* Game_levelSaveProblem()
{
    return saveProblem[0] ? saveProblem : nullptr;
}

void Game_saveNewLevel()
{
    if (!ownsLevelFile()) return;
    // A save of the old level still running finishes first, so it cannot land over the new one.
    BackgroundSave_wait(&backgroundSave);
    bool finished = false;
    takeResult(&finished);
    askedForSave = false;
    char message[CHAT_LINE_BYTES + 256];
    if (!startSave(message, sizeof message)) saveFailed(message);
}

void Game_checkLevelWritable()
{
    if (!ownsLevelFile()) return;
    char why[256];
    if (!SafeFile_canReplace(kLevelPath, why, sizeof why)) saveFailed(why);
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
    } else if (strcmp(message, "A save is already running") == 0) {
        Chat_addLine(&game.chat, message);
    } else {
        saveFailed(message);
    }
}

void Game_levelSavingTick()
{
    if (!ownsLevelFile()) return;
    // A save asked for says how it went; any save that fails says why.
    bool finished = false;
    if (takeResult(&finished) && askedForSave) Chat_addLine(&game.chat, "Level saved");
    if (finished) askedForSave = false;
    if (++ticksSinceSave < kAutosaveTicks) return;
    char message[CHAT_LINE_BYTES + 256];
    // A save still running leaves this one out; one that cannot start is a failed save.
    if (!startSave(message, sizeof message) && strcmp(message, "A save is already running") != 0) saveFailed(message);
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
