// Taking the save snapshot: the level's scalars and blocks, copies of the player
// and of every pool entry the file holds, and the links as snapshot positions.
#include "persist/level_snapshot.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/clock.h"

// The index of e in a pool of records whose head sits at the given offset, or -1.
template <typename T>
static int32_t indexIn(const Entity* e, const T* pool, int32_t count, size_t headOffset)
{
    if (!pool || count <= 0) return -1;
    uintptr_t p = (uintptr_t)e;
    uintptr_t base = (uintptr_t)pool + headOffset;
    if (p < base || p >= base + (uintptr_t)count * sizeof(T)) return -1;
    if ((p - base) % sizeof(T) != 0) return -1;
    return (int32_t)((p - base) / sizeof(T));
}

struct PoolMaps {
    std::vector<int32_t> items;  // live index -> snapshot index, -1 when not saved
    std::vector<int32_t> arrows;
};

// Where a linked entity will be in the file: by the pool it lies in. Anything
// else (a ghost, a record outside every pool, an entity being collected) is none.
static SnapshotRef classify(const SaveContext* ctx, const PoolMaps& maps, const Entity* e)
{
    SnapshotRef none = {SNAPSHOT_NONE, -1};
    if (!e) return none;
    if (ctx->player && e == &ctx->player->e) return {SNAPSHOT_PLAYER, 0};
    int32_t i = indexIn(e, ctx->mobs, *ctx->mobCount, offsetof(Mob, e));
    if (i >= 0) return {SNAPSHOT_MOB, i};
    i = indexIn(e, ctx->items, *ctx->itemCount, offsetof(Item, e));
    if (i >= 0) return maps.items[(size_t)i] >= 0 ? SnapshotRef{SNAPSHOT_ITEM, maps.items[(size_t)i]} : none;
    i = indexIn(e, ctx->arrows, *ctx->arrowCount, offsetof(Arrow, e));
    if (i >= 0) return maps.arrows[(size_t)i] >= 0 ? SnapshotRef{SNAPSHOT_ARROW, maps.arrows[(size_t)i]} : none;
    i = indexIn(e, ctx->primedTnt, *ctx->primedTntCount, offsetof(PrimedTnt, e));
    if (i >= 0) return {SNAPSHOT_PRIMED_TNT, i};
    return none;
}

// The copies must not lead back into the game.
static void detach(Entity* e)
{
    e->level = nullptr;
    e->world = nullptr;
    e->dieHook = nullptr;
    e->tickHook = nullptr;
    e->hurtHook = nullptr;
    e->ai = nullptr;
    e->owner = nullptr;
}

static void detachAI(AI* ai)
{
    ai->attackTarget = nullptr;
    ai->beforeRemove = nullptr;
    ai->afterTick = nullptr;
    ai->onAttack = nullptr;
    ai->update = nullptr;
}

static void copyLevel(LevelSnapshot* s, const Level* level)
{
    s->level = *level;
    size_t n = (size_t)level->width * (size_t)level->height * (size_t)level->depth;
    if (level->blocks) s->blocks.assign(level->blocks, level->blocks + n);
    else s->blocks.assign(n, 0);
    s->level.blocks = s->blocks.data();
    s->level.lightDepths = nullptr;
    s->level.renderer = nullptr;
    s->level.tickList = nullptr;
    s->level.tickListCount = s->level.tickListCapacity = 0;
}

static void copyEntities(LevelSnapshot* s, const SaveContext* ctx)
{
    PoolMaps maps;
    maps.items.assign((size_t)*ctx->itemCount, -1);
    maps.arrows.assign((size_t)*ctx->arrowCount, -1);
    s->items.reserve((size_t)*ctx->itemCount);
    for (int32_t i = 0; i < *ctx->itemCount; i++) {
        if (ctx->items[i].taken) continue;
        maps.items[(size_t)i] = (int32_t)s->items.size();
        s->items.push_back(ctx->items[i]);
    }
    s->arrows.reserve((size_t)*ctx->arrowCount);
    for (int32_t i = 0; i < *ctx->arrowCount; i++) {
        if (ctx->arrows[i].taken) continue;
        maps.arrows[(size_t)i] = (int32_t)s->arrows.size();
        s->arrows.push_back(ctx->arrows[i]);
        s->arrowOwners.push_back(classify(ctx, maps, ctx->arrows[i].e.owner));
    }
    s->mobs.assign(ctx->mobs, ctx->mobs + *ctx->mobCount);
    s->mobTargets.reserve(s->mobs.size());
    for (int32_t i = 0; i < *ctx->mobCount; i++) {
        const AI* ai = ctx->mobs[i].e.ai;
        s->mobTargets.push_back(classify(ctx, maps, ai ? ai->attackTarget : nullptr));
    }
    s->primedTnt.assign(ctx->primedTnt, ctx->primedTnt + *ctx->primedTntCount);

    detach(&s->player.e);
    for (Mob& m : s->mobs) {
        detach(&m.e);
        detachAI(&m.ai);
    }
    for (Item& it : s->items) {
        detach(&it.e);
        it.taker = nullptr;
    }
    for (Arrow& a : s->arrows) {
        detach(&a.e);
        a.taker = nullptr;
    }
    for (PrimedTnt& t : s->primedTnt) detach(&t.e);
}

LevelSnapshot* LevelSnapshot_take(const SaveContext* ctx)
{
    LevelSnapshot* s = new (std::nothrow) LevelSnapshot();
    if (!s) return nullptr;
    try {
        copyLevel(s, ctx->level);
        s->player = *ctx->player;
        copyEntities(s, ctx);
    } catch (const std::bad_alloc&) {
        delete s;
        return nullptr;
    }
    Random_initFromTime(&s->playerAIRandom, Platform_seedTime());
    return s;
}

void LevelSnapshot_free(LevelSnapshot* snapshot)
{
    delete snapshot;
}
