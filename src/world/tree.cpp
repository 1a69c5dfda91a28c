// Trees grown by saplings and planted by the level generator.
#include "world/level.h"

bool Level_growTree(Level*, int, int, int) { return false; }
