// The single-player level at start-up: read from the level file, or generated
// when there is none or it cannot be read (a file that existed is kept aside).
#pragma once

#include "persist/level_file.h"
#include "world/level.h"

// Level_init with the given sizes, then the file's level or one generated with
// config (null: the defaults), the light depths, and a spawn search when the
// spawn is 0, 0, 0. A file that exists
// but does not load is renamed to path.bad (older ones shift to .bad.1, ...) with
// one line on standard error, so the new level is never saved over it. Returns
// whether the file was read; its entities' graph goes into graph (LevelFile_load).
bool Level_load(Level* level, int width, int height, int depth, const char* path, const LevelGenConfig* config,
                LevelGraph* graph);
