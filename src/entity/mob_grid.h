// A uniform grid over the mob boxes, so that pushing looks only at the mobs
// near a box instead of at every mob. Cells are 2 blocks square in x and z,
// folded onto a fixed 64 x 64 table; the mobs filed in one table cell are
// linked by slot. Only a superset is promised: the caller tests each slot.
#pragma once
#include <cstdint>

struct AABB;
struct Mob;

enum {
    MOB_GRID_SLOTS = 4096,
    MOB_GRID_SIDE = 64,
    MOB_GRID_CELLS = MOB_GRID_SIDE * MOB_GRID_SIDE,
    // The extra list of boxes too wide, or too far out, for a cell: always candidates.
    MOB_GRID_WIDE = MOB_GRID_CELLS,
};

struct MobGrid {
    int32_t head[MOB_GRID_CELLS + 1];  // first slot of each table cell (and the wide list), or -1
    int32_t next[MOB_GRID_SLOTS];      // links within a list, -1 at the ends
    int32_t prev[MOB_GRID_SLOTS];
    int32_t cell[MOB_GRID_SLOTS];  // the list a slot is filed in
    int32_t count;                 // slots 0 .. count - 1 are filed
    uint32_t removals;             // the tables' removal count the grid is in step with
};

// Files slots 0 .. count - 1 by their boxes as they are now.
void MobGrid_build(MobGrid* g, const Mob* mobs, int32_t count, uint32_t removals);
// Files the slot again by its box as it is now (it may have moved).
void MobGrid_refile(MobGrid* g, const Mob* mobs, int32_t slot);
// The mob in slot `gone` was removed and the last slot's mob moved into it
// (unless `gone` was the last).
void MobGrid_removeBySwap(MobGrid* g, const Mob* mobs, int32_t gone, uint32_t removals);
// Every slot whose box may intersect box (touching excluded), in no order.
// Writes at most g->count slots to out and returns how many.
int32_t MobGrid_near(const MobGrid* g, const AABB* box, int32_t* out);
