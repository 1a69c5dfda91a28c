// The mob grid: filing boxes into 2-block cells by their lower x and z
// corner, and gathering the slots of the cells a box could reach.
#include "entity/mob_grid.h"

#include <cmath>

#include "entity/mob.h"
#include "world/aabb.h"

// A box is filed by its lower corner, so a query reaches back by the widest
// box a cell takes, with room to spare for rounding.
static const float kCellSize = 2.0f;
static const float kWidestFiled = 1.5f;
static const float kReachBack = 1.75f;
// Beyond this the cell arithmetic would lose the spare room.
static const float kFarthestFiled = 1.0e6f;

static int32_t cellCoord(float v)
{
    return (int32_t)std::floor(v / kCellSize);
}

static int32_t tableCell(int32_t cx, int32_t cz)
{
    return (cx & (MOB_GRID_SIDE - 1)) | (cz & (MOB_GRID_SIDE - 1)) * MOB_GRID_SIDE;
}

// Written so that NaN lands in the wide list.
static int32_t listFor(const AABB* bb)
{
    bool fits = bb->x1 - bb->x0 <= kWidestFiled && bb->z1 - bb->z0 <= kWidestFiled &&
                std::fabs(bb->x0) < kFarthestFiled && std::fabs(bb->z0) < kFarthestFiled;
    if (!fits) return MOB_GRID_WIDE;
    return tableCell(cellCoord(bb->x0), cellCoord(bb->z0));
}

static void link(MobGrid* g, int32_t slot, int32_t list)
{
    g->cell[slot] = list;
    g->prev[slot] = -1;
    g->next[slot] = g->head[list];
    if (g->head[list] >= 0) g->prev[g->head[list]] = slot;
    g->head[list] = slot;
}

static void unlink(MobGrid* g, int32_t slot)
{
    int32_t p = g->prev[slot], n = g->next[slot];
    if (p >= 0) g->next[p] = n;
    else g->head[g->cell[slot]] = n;
    if (n >= 0) g->prev[n] = p;
}

void MobGrid_build(MobGrid* g, const Mob* mobs, int32_t count, uint32_t removals)
{
    for (int32_t& h : g->head) h = -1;
    if (count > MOB_GRID_SLOTS) count = MOB_GRID_SLOTS;
    // Filed last to first, so that each list runs in slot order.
    for (int32_t i = count - 1; i >= 0; i--) link(g, i, listFor(&mobs[i].e.bb));
    g->count = count;
    g->removals = removals;
}

void MobGrid_refile(MobGrid* g, const Mob* mobs, int32_t slot)
{
    if (slot < 0 || slot >= g->count) return;
    int32_t list = listFor(&mobs[slot].e.bb);
    if (list == g->cell[slot]) return;
    unlink(g, slot);
    link(g, slot, list);
}

void MobGrid_removeBySwap(MobGrid* g, const Mob* mobs, int32_t gone, uint32_t removals)
{
    g->removals = removals;
    if (gone < 0 || gone >= g->count) return;
    int32_t last = g->count - 1;
    unlink(g, gone);
    if (gone != last) {
        unlink(g, last);
        link(g, gone, listFor(&mobs[gone].e.bb));
    }
    g->count = last;
}

static int32_t gather(const MobGrid* g, int32_t list, int32_t* out, int32_t n)
{
    for (int32_t s = g->head[list]; s >= 0; s = g->next[s]) out[n++] = s;
    return n;
}

int32_t MobGrid_near(const MobGrid* g, const AABB* box, int32_t* out)
{
    int32_t n = gather(g, MOB_GRID_WIDE, out, 0);
    // A filed box reaching into the query has its lower corner in x0 - reach .. x1.
    const float x0 = box->x0 - kReachBack, z0 = box->z0 - kReachBack;
    bool small = box->x1 - x0 < kCellSize * (MOB_GRID_SIDE - 2) && box->z1 - z0 < kCellSize * (MOB_GRID_SIDE - 2) &&
                 std::fabs(x0) < kFarthestFiled && std::fabs(z0) < kFarthestFiled &&
                 std::fabs(box->x1) < kFarthestFiled && std::fabs(box->z1) < kFarthestFiled;
    if (!small) {
        // A huge (or NaN) query: every slot, the wide ones already given.
        for (int32_t s = 0; s < g->count; s++)
            if (g->cell[s] != MOB_GRID_WIDE) out[n++] = s;
        return n;
    }
    const int32_t cx0 = cellCoord(x0), cx1 = cellCoord(box->x1);
    const int32_t cz0 = cellCoord(z0), cz1 = cellCoord(box->z1);
    for (int32_t cz = cz0; cz <= cz1; cz++)
        for (int32_t cx = cx0; cx <= cx1; cx++) n = gather(g, tableCell(cx, cz), out, n);
    return n;
}
