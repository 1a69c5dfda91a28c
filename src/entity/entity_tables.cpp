// Swap removal from the entity tables with the mob reference fix-up and the
// ghost pool, and the per-tick pass over a table.
#include "entity/entity_tables.h"

#include "entity/entity_sound.h"

void EntityTables_clear(EntityTables* t)
{
    t->mobCount = 0;
    t->arrowCount = 0;
    t->itemCount = 0;
    t->primedTntCount = 0;
    t->networkPlayerCount = 0;
    t->removals++;
    t->pushGridLive = 0;
}

bool EntityTables_isGhost(const EntityTables* t, const Entity* e)
{
    return e >= &t->ghosts[0] && e < &t->ghosts[GHOST_CAPACITY];
}

// Every reference that the fix-up maintains, visited through one pointer to
// the pointer; skip is a mob slot whose own references do not count.
template <typename Visit>
static void forEachReference(EntityTables* t, int32_t skip, Visit visit)
{
    for (int32_t i = 0; i < t->mobCount; i++) {
        if (i == skip) continue;
        AI* ai = t->mobs[i].e.ai;
        if (ai) visit(&ai->attackTarget);
    }
    for (int32_t i = 0; i < t->arrowCount; i++) {
        visit(&t->arrows[i].e.owner);
        visit(&t->arrows[i].taker);
    }
}

static bool isReferenced(EntityTables* t, const Entity* e, int32_t skip)
{
    bool found = false;
    forEachReference(t, skip, [&](Entity** ref) {
        if (*ref == e) found = true;
    });
    return found;
}

static void redirect(EntityTables* t, const Entity* from, Entity* to, int32_t skip)
{
    forEachReference(t, skip, [&](Entity** ref) {
        if (*ref == from) *ref = to;
    });
}

// The first ghost slot nothing refers to, or -1.
static int32_t freeGhostSlot(EntityTables* t, int32_t skip)
{
    bool used[GHOST_CAPACITY] = {};
    forEachReference(t, skip, [&](Entity** ref) {
        if (EntityTables_isGhost(t, *ref)) used[*ref - t->ghosts] = true;
    });
    for (int32_t i = 0; i < GHOST_CAPACITY; i++) {
        if (!used[i]) return i;
    }
    return -1;
}

// With no ghost slot free the references are dropped rather than left dangling:
// targets are forgotten, the arrow loses its owner, and an arrow whose collector
// is gone ends its pick-up.
static void clearReferences(EntityTables* t, const Entity* e, int32_t skip)
{
    for (int32_t i = 0; i < t->mobCount; i++) {
        AI* ai = t->mobs[i].e.ai;
        if (i != skip && ai && ai->attackTarget == e) ai->attackTarget = nullptr;
    }
    for (int32_t i = 0; i < t->arrowCount; i++) {
        Arrow* a = &t->arrows[i];
        if (a->e.owner == e) a->e.owner = nullptr;
        if (a->taker == e) {
            a->taker = nullptr;
            a->e.removed = 1;
        }
    }
}

void EntityTables_removeMob(EntityTables* t, int32_t index)
{
    if (index < 0 || index >= t->mobCount) return;
    Entity* gone = &t->mobs[index].e;
    if (isReferenced(t, gone, index)) {
        int32_t slot = freeGhostSlot(t, index);
        if (slot >= 0) {
            Entity* ghost = &t->ghosts[slot];
            *ghost = *gone;
            // Only the head is copied: no hook may treat the ghost as a mob record.
            ghost->ai = nullptr;
            ghost->dieHook = nullptr;
            ghost->tickHook = nullptr;
            ghost->hurtHook = nullptr;
            redirect(t, gone, ghost, index);
        } else {
            clearReferences(t, gone, index);
        }
    }
    EntitySound_moveSource(gone, nullptr);

    t->removals++;
    int32_t last = --t->mobCount;
    if (index == last) return;
    Mob* hole = &t->mobs[index];
    Entity* oldAddress = &t->mobs[last].e;
    *hole = t->mobs[last];
    hole->e.ai = &hole->ai;
    redirect(t, oldAddress, &hole->e, -1);
    EntitySound_moveSource(oldAddress, &hole->e);
}

template <typename T>
static void removeBySwap(T* table, int32_t* count, uint32_t* removals, int32_t index)
{
    if (index < 0 || index >= *count) return;
    int32_t last = --*count;
    ++*removals;
    if (index != last) table[index] = table[last];
}

void EntityTables_removeArrow(EntityTables* t, int32_t index)
{
    removeBySwap(t->arrows, &t->arrowCount, &t->removals, index);
}

void EntityTables_removeItem(EntityTables* t, int32_t index)
{
    removeBySwap(t->items, &t->itemCount, &t->removals, index);
}

void EntityTables_removePrimedTnt(EntityTables* t, int32_t index)
{
    removeBySwap(t->primedTnt, &t->primedTntCount, &t->removals, index);
}

// What a table pass does besides ticking: nothing for most tables.
static void noFollowUp(int32_t) {}

// Ticks every entry in slot order; a removed entry is swapped out and the one
// moved into its slot visited next. removed(i) and kept(i) follow each removal
// and each entry that stays.
template <typename T, typename Removed = void (*)(int32_t), typename Kept = void (*)(int32_t)>
static void tickTable(EntityTables* t, T* table, int32_t* count, void (*tick)(T*),
                      void (*remove)(EntityTables*, int32_t), Removed removed = noFollowUp, Kept kept = noFollowUp)
{
    for (int32_t i = 0; i < *count;) {
        T* entry = &table[i];
        Entity_registerOldPos(&entry->e);
        // One removed earlier this tick (a struck primed TNT) must not act again.
        if (!entry->e.removed) tick(entry);
        if (entry->e.removed) {
            remove(t, i);  // the entry moved in is visited next
            removed(i);
            continue;
        }
        Entity_updateBlockMapCell(&entry->e);
        kept(i);
        i++;
    }
}

// The table pass, with the push grid kept in step: each mob is filed again
// once its tick has moved it, and a removal moves the last slot's filing.
void EntityTables_tickMobs(EntityTables* t, void (*tick)(Mob* mob))
{
    MobGrid* grid = &t->pushGrid;
    MobGrid_build(grid, t->mobs, t->mobCount, t->removals);
    t->pushGridLive = !t->pushWithoutGrid;
    tickTable(
        t, t->mobs, &t->mobCount, tick, EntityTables_removeMob,
        [&](int32_t i) { MobGrid_removeBySwap(grid, t->mobs, i, t->removals); },
        [&](int32_t i) { MobGrid_refile(grid, t->mobs, i); });
    t->pushGridLive = 0;
}

void EntityTables_tickArrows(EntityTables* t, void (*tick)(Arrow* arrow))
{
    tickTable(t, t->arrows, &t->arrowCount, tick, EntityTables_removeArrow);
}

void EntityTables_tickItems(EntityTables* t, void (*tick)(Item* item))
{
    tickTable(t, t->items, &t->itemCount, tick, EntityTables_removeItem);
}

void EntityTables_tickPrimedTnt(EntityTables* t, void (*tick)(PrimedTnt* tnt))
{
    tickTable(t, t->primedTnt, &t->primedTntCount, tick, EntityTables_removePrimedTnt);
}
