// Start-up loading of the single-player level, with a new level in place of a
// missing or unreadable file.
#include "persist/level_load.h"

#include <cstdio>

#include "persist/level_file.h"
#include "persist/safe_file.h"
#include "platform/file.h"

// A file that is there but does not load is someone's world: never save over it.
static void setAside(const char* path)
{
    if (!File_exists(path)) return;  // no file: nothing to keep
    char reason[256];
    snprintf(reason, sizeof reason, "%s", LevelFile_lastError());
    char kept[512], why[256];
    if (SafeFile_setAside(path, kept, sizeof kept, why, sizeof why))
        fprintf(stderr, "%s could not be loaded (%s); it is kept as %s\n", path, reason, kept);
    else fprintf(stderr, "%s could not be loaded (%s) nor kept aside: %s\n", path, reason, why);
}

bool Level_load(Level* level, int width, int height, int depth, const char* path, const LevelGenConfig* config,
                LevelGraph* graph)
{
    Level_init(level, width, height, depth);
    bool read = LevelFile_load(level, path, graph);
    if (!read) {
        setAside(path);
        Level_generateNew(level, width, height, depth, config);
    }
    if (read) Level_calcLightDepths(level, 0, 0, level->width, level->height);  // a new one is lit already
    if (level->xSpawn == 0 && level->ySpawn == 0 && level->zSpawn == 0) Level_findSpawn(level);
    return read;
}
