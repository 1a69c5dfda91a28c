// The single-player level file in the running game (level_saving.cpp).
#pragma once

struct LevelGraph;

// The level file (level_saving.cpp), single-player only and never in the frame-rate
// probe. At start-up: "level.dat" read into the level, or a level generated (false),
// then the entities restored from the graph the load gave (true when the file gave
// the player).
bool Game_loadLevel(LevelGraph* graph);
bool Game_restoreEntities(LevelGraph* graph);
// "Save level..": a background save of the level now; the chat history says when
// it is saved, or why not.
void Game_saveLevel();
// Every tick: takes finished saves and starts the autosave every five minutes of play.
void Game_levelSavingTick();
// Waits for a running save, then saves once more.
void Game_saveAtShutdown();
// A level just made (at start-up without a level file, or "Generate new level..."):
// saved at once in the background, so a crash a moment later still leaves it.
void Game_saveNewLevel();
// At start-up with a loaded level: a folder where it cannot be saved is told at once.
void Game_checkLevelWritable();
// "Level not saved: <reason>" while the last save failed, else null.
const char* Game_levelSaveProblem();
