// Trees: grown by saplings and planted by the level generator, their shapes
// drawn from the level's own random.
#include "world/block.h"
#include "world/level.h"

// The trunk column and the crown around it must be inside the level and air.
static bool hasRoom(const Level* level, int x, int y, int z, int top)
{
    for (int yy = y; yy <= top + 1; yy++) {
        int r = yy == y ? 0 : (yy >= top - 1 ? 2 : 1);
        for (int xx = x - r; xx <= x + r; xx++) {
            for (int zz = z - r; zz <= z + r; zz++) {
                if (xx < 0 || yy < 0 || zz < 0 || xx >= level->width || yy >= level->depth || zz >= level->height)
                    return false;
                if (Level_getTile(level, xx, yy, zz) != BLOCK_AIR) return false;
            }
        }
    }
    return true;
}

bool Level_growTree(Level* level, int x, int y, int z)
{
    Random* random = &level->random;
    int h = Random_nextInt(random, 3) + 4;
    int top = y + h;
    if (!hasRoom(level, x, y, z, top)) return false;
    if (Level_getTile(level, x, y - 1, z) != BLOCK_GRASS || y >= level->depth - h - 1) return false;
    Level_setTileNotifyAllOffline(level, x, y - 1, z, BLOCK_DIRT);
    for (int yy = top - 3; yy <= top; yy++) {
        int dy = yy - top;
        int radius = 1 - dy / 2;
        for (int xx = x - radius; xx <= x + radius; xx++) {
            for (int zz = z - radius; zz <= z + radius; zz++) {
                int ax = xx - x < 0 ? x - xx : xx - x;
                int az = zz - z < 0 ? z - zz : zz - z;
                if (ax == radius && az == radius) {
                    // Corners: half of them below the top layer, none on it.
                    int draw = Random_nextInt(random, 2);
                    if (dy == 0 || draw == 0) continue;
                }
                Level_setTileNotifyAllOffline(level, xx, yy, zz, BLOCK_LEAVES);
            }
        }
    }
    for (int yy = y; yy < top; yy++) Level_setTileNotifyAllOffline(level, x, yy, z, BLOCK_LOG);
    return true;
}
