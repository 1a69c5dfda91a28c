// Rebuilding the player, mobs, items, arrows and primed TNT from the graph the loader gave:
// each entity is read into a scratch record, checked, and only then placed.
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "entity/mob_kinds.h"
#include "persist/field_lookup.h"
#include "persist/level_classes.h"
#include "persist/level_file.h"
#include "persist/level_graph.h"
#include "world/block.h"

namespace {

// Limits on what a file may put into a moving entity. The collision query walks
// every block cell a box spans, so a box or a step this large still ends quickly;
// real entities stay far below (the largest is 1.4 wide, the fastest arrow 1.2 a tick).
constexpr float kMaxBoxEdge = 16.0f;
constexpr float kMaxMotion = 32.0f;
// Entities live in and around the level; a place this far out is no place the
// game can reach, and block coordinates taken from it would not fit an int.
constexpr float kMaxCoordinate = 1.0e7f;
// Integers from a file are kept within this, so counters that grow each tick
// and sums of damage never overflow.
constexpr int64_t kMaxInt = 1 << 30;

struct Restore {
    const SaveContext* ctx;
    const StreamValue* root;  // the level, at the top of the graph
    FieldLookup f;
    std::vector<uint8_t> seen;    // by handle: an entity was already made from this object
    std::vector<uint8_t> inGrid;  // by handle: the object is in some list of the entity grid
    std::unordered_map<const StreamValue*, Entity*> made;
    std::unordered_set<const Entity*> mobMade;
    std::vector<std::pair<Entity**, const StreamValue*>> links;  // set once all are made
    std::vector<RestoredEntity>* out;
    bool playerRestored;
};

// ---- Reading fields ----

float readFloat(Restore* r, const StreamValue* v, const char* cls, const char* name)
{
    return (float)FieldLookup_double(&r->f, v, cls, name);
}

int32_t readInt(Restore* r, const StreamValue* v, const char* cls, const char* name)
{
    int64_t n = FieldLookup_long(&r->f, v, cls, name);
    return (int32_t)(n < -kMaxInt ? -kMaxInt : (n > kMaxInt ? kMaxInt : n));
}

uint8_t readBool(Restore* r, const StreamValue* v, const char* cls, const char* name)
{
    return FieldLookup_bool(&r->f, v, cls, name) ? 1 : 0;
}

// The head, as declared by the Entity class; with motion also its velocity and angles.
void readEntityFields(Restore* r, const StreamValue* v, Entity* e, bool motion)
{
    const char* E = LEVEL_CLASS_ENTITY;
    e->x = readFloat(r, v, E, "x");
    e->y = readFloat(r, v, E, "y");
    e->z = readFloat(r, v, E, "z");
    e->xo = readFloat(r, v, E, "xo");
    e->yo = readFloat(r, v, E, "yo");
    e->zo = readFloat(r, v, E, "zo");
    if (motion) {
        e->xd = readFloat(r, v, E, "xd");
        e->yd = readFloat(r, v, E, "yd");
        e->zd = readFloat(r, v, E, "zd");
        e->xRot = readFloat(r, v, E, "xRot");
        e->yRot = readFloat(r, v, E, "yRot");
        e->xRotO = readFloat(r, v, E, "xRotO");
        e->yRotO = readFloat(r, v, E, "yRotO");
    }
    e->bbWidth = readFloat(r, v, E, "bbWidth");
    e->bbHeight = readFloat(r, v, E, "bbHeight");
    e->heightOffset = readFloat(r, v, E, "heightOffset");
    e->footSize = readFloat(r, v, E, "footSize");
    e->ySlideOffset = readFloat(r, v, E, "ySlideOffset");
    e->noPhysics = readBool(r, v, E, "noPhysics");
    e->pushthrough = readFloat(r, v, E, "pushthrough");
    e->onGround = readBool(r, v, E, "onGround");
    e->horizontalCollision = readBool(r, v, E, "horizontalCollision");
    e->collision = readBool(r, v, E, "collision");
    e->removed = readBool(r, v, E, "removed");
    e->walkDist = readFloat(r, v, E, "walkDist");
    e->walkDistO = readFloat(r, v, E, "walkDistO");
    e->nextStep = readInt(r, v, E, "nextStep");
    e->makeStepSound = readBool(r, v, E, "makeStepSound");
    e->fallDistance = readFloat(r, v, E, "fallDistance");
    if (const StreamValue* bb = FieldLookup_object(&r->f, v, E, "bb")) {
        const char* B = "com.vellor.stonewick.phys.AABB";
        AABB_set(&e->bb, readFloat(r, bb, B, "x0"), readFloat(r, bb, B, "y0"), readFloat(r, bb, B, "z0"),
                 readFloat(r, bb, B, "x1"), readFloat(r, bb, B, "y1"), readFloat(r, bb, B, "z1"));
    }
    e->hasOldPos = 1;
    e->xOld = readFloat(r, v, E, "xOld");
    e->yOld = readFloat(r, v, E, "yOld");
    e->zOld = readFloat(r, v, E, "zOld");
    e->inBlockMap = r->inGrid[(size_t)v->handle];
}

// The living-entity fields, as declared by the Mob class.
void readMobFields(Restore* r, const StreamValue* v, Entity* e)
{
    const char* M = LEVEL_CLASS_MOB;
    e->health = readInt(r, v, M, "health");
    e->lastHealth = readInt(r, v, M, "lastHealth");
    e->invulnerableTime = readInt(r, v, M, "invulnerableTime");
    e->hurtTime = readInt(r, v, M, "hurtTime");
    e->hurtDuration = readInt(r, v, M, "hurtDuration");
    e->hurtDir = readFloat(r, v, M, "hurtDir");
    e->deathTime = readInt(r, v, M, "deathTime");
    e->attackTime = readInt(r, v, M, "attackTime");
    e->airSupply = readInt(r, v, M, "airSupply");
    e->yBodyRot = readFloat(r, v, M, "yBodyRot");
    e->yBodyRotO = readFloat(r, v, M, "yBodyRotO");
    e->dead = readBool(r, v, M, "dead");
    e->tickCount = readInt(r, v, M, "tickCount");
    e->run = readFloat(r, v, M, "run");
    e->oRun = readFloat(r, v, M, "oRun");
    e->animStep = readFloat(r, v, M, "animStep");
    e->animStepO = readFloat(r, v, M, "animStepO");
    e->timeOffs = readFloat(r, v, M, "timeOffs");
    e->rot = readFloat(r, v, M, "rot");
    e->rotA = readFloat(r, v, M, "rotA");
    e->renderOffset = readFloat(r, v, M, "renderOffset");
}

// ---- Checking what was read ----

bool finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

float clampTo(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool within(std::initializer_list<float> values)
{
    for (float v : values)
        if (!(std::fabs(v) <= kMaxCoordinate)) return false;
    return true;
}

// Every float of the head finite, and the entity somewhere the game can be.
bool headSane(const Entity* e)
{
    if (!within({e->x, e->y, e->z, e->xo, e->yo, e->zo, e->xOld, e->yOld, e->zOld})) return false;
    return finite({e->x,         e->y,
                   e->z,         e->xo,
                   e->yo,        e->zo,
                   e->xd,        e->yd,
                   e->zd,        e->xRot,
                   e->yRot,      e->xRotO,
                   e->yRotO,     e->bb.x0,
                   e->bb.y0,     e->bb.z0,
                   e->bb.x1,     e->bb.y1,
                   e->bb.z1,     e->bbWidth,
                   e->bbHeight,  e->heightOffset,
                   e->walkDist,  e->walkDistO,
                   e->hurtDir,   e->yBodyRot,
                   e->yBodyRotO, e->run,
                   e->oRun,      e->renderOffset,
                   e->timeOffs,  e->rot,
                   e->rotA,      e->animStep,
                   e->animStepO, e->fallDistance,
                   e->footSize,  e->ySlideOffset,
                   e->xOld,      e->yOld,
                   e->zOld,      e->pushthrough});
}

// Bounds a finite head so that its first ticks end: motion, box, step-up and
// pushing limited, angles wrapped, a bad box rebuilt from position and size.
void boundHead(Entity* e)
{
    e->xd = clampTo(e->xd, -kMaxMotion, kMaxMotion);
    e->yd = clampTo(e->yd, -kMaxMotion, kMaxMotion);
    e->zd = clampTo(e->zd, -kMaxMotion, kMaxMotion);
    e->bbWidth = clampTo(e->bbWidth, 0.0f, kMaxBoxEdge);
    e->bbHeight = clampTo(e->bbHeight, 0.0f, kMaxBoxEdge);
    e->footSize = clampTo(e->footSize, 0.0f, kMaxBoxEdge);
    // A move puts y at the box's bottom plus these: they keep y near the box.
    e->heightOffset = clampTo(e->heightOffset, -kMaxBoxEdge, kMaxBoxEdge);
    e->ySlideOffset = clampTo(e->ySlideOffset, -kMaxBoxEdge, kMaxBoxEdge);
    e->pushthrough = clampTo(e->pushthrough, 0.0f, 1.0f);  // pushes scale with 1 - pushthrough
    for (float* a : {&e->xRot, &e->yRot, &e->xRotO, &e->yRotO, &e->yBodyRot, &e->yBodyRotO, &e->hurtDir, &e->rot})
        *a = LevelGraph_angle(*a);
    const AABB& b = e->bb;
    bool boxBad =
        !within({b.x0, b.y0, b.z0, b.x1, b.y1, b.z1}) || !(b.x1 - b.x0 >= 0.0f && b.x1 - b.x0 <= kMaxBoxEdge) ||
        !(b.y1 - b.y0 >= 0.0f && b.y1 - b.y0 <= kMaxBoxEdge) || !(b.z1 - b.z0 >= 0.0f && b.z1 - b.z0 <= kMaxBoxEdge);
    if (boxBad) Entity_setPos(e, e->x, e->y, e->z);
}

// ---- Making entities ----
// Each record starts as the entity layer's constructor leaves it (kind sizes,
// AI and hooks, defaults of the fields the file does not hold); the file's
// values then overwrite it.

// ---- Each kind ----

void remember(Restore* r, const StreamValue* v, Entity* e, const char* className)
{
    r->made[v] = e;
    if (r->out) r->out->push_back({e, className});
}

void readInventory(Restore* r, const StreamValue* v, Inventory* inv)
{
    const char* I = "com.vellor.stonewick.player.Inventory";
    inv->selected = readInt(r, v, I, "selected");
    struct {
        const char* name;
        int32_t* values;
    } arrays[3] = {{"slots", inv->slots}, {"count", inv->count}, {"popTime", inv->popTime}};
    for (auto& a : arrays) {
        const StreamValue* array = FieldLookup_array(&r->f, v, I, a.name, "[I");
        if (!array) continue;  // the player keeps its own values
        for (int32_t i = 0; i < INVENTORY_SLOTS && i < array->length; i++) {
            int64_t n = array->elements[i];
            a.values[i] = (int32_t)(n < -kMaxInt ? -kMaxInt : (n > kMaxInt ? kMaxInt : n));
        }
    }
    // A hotbar the game can show: a slot holds a block or nothing, 0 to 99 of it.
    if (inv->selected < 0 || inv->selected >= INVENTORY_SLOTS) inv->selected = 0;
    for (int i = 0; i < INVENTORY_SLOTS; i++) {
        if (inv->slots[i] != -1 && !Block_type(inv->slots[i])) {
            inv->slots[i] = -1;
            inv->count[i] = 0;
        }
        inv->count[i] = inv->count[i] < 0 ? 0 : (inv->count[i] > 99 ? 99 : inv->count[i]);
    }
}

void restorePlayer(Restore* r, const StreamValue* v)
{
    const StreamValue* levelPlayer = FieldLookup_object(&r->f, r->root, nullptr, "player");
    if (v != levelPlayer && r->playerRestored) return;
    Player p = *r->ctx->player;
    Entity* e = &p.e;
    readEntityFields(r, v, e, true);
    readMobFields(r, v, e);
    p.arrows = readInt(r, v, LEVEL_CLASS_PLAYER, "arrows");
    p.bob = readFloat(r, v, LEVEL_CLASS_PLAYER, "bob");
    p.oBob = readFloat(r, v, LEVEL_CLASS_PLAYER, "oBob");
    p.score = readInt(r, v, LEVEL_CLASS_PLAYER, "score");
    p.userType = (uint8_t)FieldLookup_long(&r->f, v, LEVEL_CLASS_PLAYER, "userType");
    p.tilt = readFloat(r, v, LEVEL_CLASS_MOB, "tilt");
    p.oTilt = readFloat(r, v, LEVEL_CLASS_MOB, "oTilt");
    if (!headSane(e) || !finite({p.bob, p.oBob, p.tilt, p.oTilt})) return;
    if (const StreamValue* inv = FieldLookup_object(&r->f, v, LEVEL_CLASS_PLAYER, "inventory"))
        readInventory(r, inv, &p.inventory);
    boundHead(e);
    *r->ctx->player = p;
    r->playerRestored = true;
    remember(r, v, &r->ctx->player->e, LEVEL_CLASS_PLAYER);
}

// The AI record's state and its generator; the target is linked later.
bool readAI(Restore* r, const StreamValue* ai, AI* out, const StreamValue** target)
{
    const char* B = LEVEL_CLASS_BASIC_AI;
    out->defaultLookAngle = readInt(r, ai, LEVEL_CLASS_AI, "defaultLookAngle");
    out->attackDelay = readInt(r, ai, B, "attackDelay");
    out->jumping = readBool(r, ai, B, "jumping");
    out->noActionTime = readInt(r, ai, B, "noActionTime");
    out->runSpeed = readFloat(r, ai, B, "runSpeed");
    out->xxa = readFloat(r, ai, B, "xxa");
    out->yya = readFloat(r, ai, B, "yya");
    out->yRotA = readFloat(r, ai, B, "yRotA");
    if (StreamValue_hasClass(ai, LEVEL_CLASS_BASIC_ATTACK_AI))
        out->damage = readInt(r, ai, LEVEL_CLASS_BASIC_ATTACK_AI, "damage");
    if (const StreamValue* random = FieldLookup_object(&r->f, ai, B, "random")) {
        const char* R = "java.util.Random";
        out->random.seed = FieldLookup_long(&r->f, random, R, "seed") & ((1LL << 48) - 1);
        out->random.haveNextNextGaussian = readBool(r, random, R, "haveNextNextGaussian");
        out->random.nextNextGaussian = FieldLookup_double(&r->f, random, R, "nextNextGaussian");
    }
    *target = FieldLookup_object(&r->f, ai, B, "attackTarget");
    if (!finite({out->runSpeed, out->xxa, out->yya, out->yRotA}) || !std::isfinite(out->random.nextNextGaussian))
        return false;
    out->yRotA = LevelGraph_angle(out->yRotA);
    return true;
}

void restoreMob(Restore* r, const StreamValue* v, int kind)
{
    const SaveContext* ctx = r->ctx;
    if (*ctx->mobCount >= ctx->mobCapacity) return;
    Mob m;
    Mob_create(&m, kind, ctx->world, readFloat(r, v, LEVEL_CLASS_ENTITY, "x"), readFloat(r, v, LEVEL_CLASS_ENTITY, "y"),
               readFloat(r, v, LEVEL_CLASS_ENTITY, "z"));
    readEntityFields(r, v, &m.e, true);
    readMobFields(r, v, &m.e);
    const StreamValue* target = nullptr;
    const StreamValue* ai = FieldLookup_object(&r->f, v, LEVEL_CLASS_MOB, "ai");
    if (ai && !readAI(r, ai, &m.ai, &target)) return;
    if (kind == MOB_ZOMBIE || kind == MOB_SKELETON) {
        m.helmet = readBool(r, v, LEVEL_CLASS_HUMANOID_MOB, "helmet");
        m.armor = readBool(r, v, LEVEL_CLASS_HUMANOID_MOB, "armor");
    } else if (kind == MOB_SHEEP) {
        m.graze = readFloat(r, v, LEVEL_CLASS_SHEEP, "graze");
        m.grazeO = readFloat(r, v, LEVEL_CLASS_SHEEP, "grazeO");
        m.grazing = readBool(r, v, LEVEL_CLASS_SHEEP, "grazing");
        m.grazingTime = readInt(r, v, LEVEL_CLASS_SHEEP, "grazingTime");
        m.hasFur = readBool(r, v, LEVEL_CLASS_SHEEP, "hasFur");
    }
    if (!headSane(&m.e) || !finite({m.graze, m.grazeO})) return;
    boundHead(&m.e);
    Mob* placed = &ctx->mobs[(*ctx->mobCount)++];
    *placed = m;
    placed->e.ai = &placed->ai;
    remember(r, v, &placed->e, LevelClasses_mobByKind[kind]->name);
    r->mobMade.insert(&placed->e);
    if (target) r->links.push_back({&placed->ai.attackTarget, target});
}

void restoreItem(Restore* r, const StreamValue* v)
{
    const SaveContext* ctx = r->ctx;
    const char* I = LEVEL_CLASS_ITEM;
    int64_t resource = FieldLookup_long(&r->f, v, I, "resource");
    // An item carries a block; anything else would have nothing to draw or give.
    if (resource < 1 || resource > 255 || !Block_type((int)resource)) return;
    if (*ctx->itemCount >= ctx->itemCapacity) return;
    Item it;
    Item_init(&it, ctx->world, readFloat(r, v, LEVEL_CLASS_ENTITY, "x"), readFloat(r, v, LEVEL_CLASS_ENTITY, "y"),
              readFloat(r, v, LEVEL_CLASS_ENTITY, "z"), (int32_t)resource);
    readEntityFields(r, v, &it.e, false);
    it.age = readInt(r, v, I, "age");
    it.rot = readFloat(r, v, I, "rot");
    it.tickCount = readInt(r, v, I, "tickCount");
    it.e.xd = readFloat(r, v, I, "xd");
    it.e.yd = readFloat(r, v, I, "yd");
    it.e.zd = readFloat(r, v, I, "zd");
    if (!headSane(&it.e)) return;
    boundHead(&it.e);
    it.rot = LevelGraph_angle(it.rot);
    Item* placed = &ctx->items[(*ctx->itemCount)++];
    *placed = it;
    remember(r, v, &placed->e, I);
}

void restoreArrow(Restore* r, const StreamValue* v)
{
    const SaveContext* ctx = r->ctx;
    if (*ctx->arrowCount >= ctx->arrowCapacity) return;
    const char* A = LEVEL_CLASS_ARROW;
    Arrow a;
    // No owner, yaw 0, pitch 0, speed 1 until the file's values come.
    Arrow_init(&a, ctx->world, nullptr, readFloat(r, v, LEVEL_CLASS_ENTITY, "x"),
               readFloat(r, v, LEVEL_CLASS_ENTITY, "y"), readFloat(r, v, LEVEL_CLASS_ENTITY, "z"), 0.0f, 0.0f, 1.0f);
    readEntityFields(r, v, &a.e, false);
    a.damage = readInt(r, v, A, "damage");
    a.gravity = readFloat(r, v, A, "gravity");
    a.hasHit = readBool(r, v, A, "hasHit");
    a.stickTime = readInt(r, v, A, "stickTime");
    a.time = readInt(r, v, A, "time");
    a.type = readInt(r, v, A, "type");
    a.e.xRot = readFloat(r, v, A, "xRot");
    a.e.xRotO = readFloat(r, v, A, "xRotO");
    a.e.yRot = readFloat(r, v, A, "yRot");
    a.e.yRotO = readFloat(r, v, A, "yRotO");
    a.e.xd = readFloat(r, v, A, "xd");
    a.e.yd = readFloat(r, v, A, "yd");
    a.e.zd = readFloat(r, v, A, "zd");
    if (!headSane(&a.e) || !std::isfinite(a.gravity)) return;
    boundHead(&a.e);
    a.gravity = clampTo(a.gravity, -kMaxMotion, kMaxMotion);  // added to the fall every tick
    Arrow* placed = &ctx->arrows[(*ctx->arrowCount)++];
    *placed = a;
    remember(r, v, &placed->e, A);
    if (const StreamValue* owner = FieldLookup_object(&r->f, v, A, "owner"))
        r->links.push_back({&placed->e.owner, owner});
}

void restorePrimedTnt(Restore* r, const StreamValue* v)
{
    const SaveContext* ctx = r->ctx;
    if (*ctx->primedTntCount >= ctx->primedTntCapacity) return;
    const char* T = LEVEL_CLASS_PRIMED_TNT;
    PrimedTnt t;
    PrimedTnt_init(&t, ctx->world, readFloat(r, v, LEVEL_CLASS_ENTITY, "x"), readFloat(r, v, LEVEL_CLASS_ENTITY, "y"),
                   readFloat(r, v, LEVEL_CLASS_ENTITY, "z"));
    readEntityFields(r, v, &t.e, false);
    t.defused = readBool(r, v, T, "defused");
    t.life = readInt(r, v, T, "life");
    t.xd = clampTo(readFloat(r, v, T, "xd"), -kMaxMotion, kMaxMotion);
    t.yd = clampTo(readFloat(r, v, T, "yd"), -kMaxMotion, kMaxMotion);
    t.zd = clampTo(readFloat(r, v, T, "zd"), -kMaxMotion, kMaxMotion);
    if (!headSane(&t.e) || !finite({t.xd, t.yd, t.zd})) return;
    boundHead(&t.e);
    PrimedTnt* placed = &ctx->primedTnt[(*ctx->primedTntCount)++];
    *placed = t;
    remember(r, v, &placed->e, T);
}

void restoreOne(Restore* r, const StreamValue* v)
{
    if (StreamValue_isClass(v, LEVEL_CLASS_PLAYER)) return restorePlayer(r, v);
    for (int kind = 0; kind < MOB_KIND_COUNT; kind++)
        if (StreamValue_isClass(v, LevelClasses_mobByKind[kind]->name)) return restoreMob(r, v, kind);
    if (StreamValue_isClass(v, LEVEL_CLASS_ITEM)) return restoreItem(r, v);
    if (StreamValue_isClass(v, LEVEL_CLASS_ARROW)) return restoreArrow(r, v);
    if (StreamValue_isClass(v, LEVEL_CLASS_PRIMED_TNT)) return restorePrimedTnt(r, v);
}

// ---- The block map ----

bool isList(const StreamValue* v)
{
    return v && v->kind == StreamKind_object && StreamValue_isClass(v, LEVEL_CLASS_ARRAY_LIST);
}

// Marks every object in the grid's lists; each distinct list is visited once,
// however often the grid refers to it.
void markGrid(Restore* r, const StreamValue* blockMap)
{
    const FieldValue* slot = FieldLookup_find(&r->f, blockMap, nullptr, "entityGrid");
    const StreamValue* grid = slot && slot->typeCode == '[' ? slot->reference : nullptr;
    if (!grid || grid->kind != StreamKind_array || !grid->references) return;
    std::vector<uint8_t> visited(r->seen.size(), 0);
    for (int32_t i = 0; i < grid->length; i++) {
        const StreamValue* list = grid->references[i];
        if (!isList(list) || visited[(size_t)list->handle]) continue;
        visited[(size_t)list->handle] = 1;
        for (int k = 0; k < list->annotationCount; k++) {
            const StreamValue* e = list->annotations[k];
            if (e) r->inGrid[(size_t)e->handle] = 1;
        }
    }
}

// Links resolve only to the player or a mob: items, arrows and TNT move in their
// tables without anything following them.
Entity* resolve(Restore* r, const StreamValue* v)
{
    auto found = r->made.find(v);
    if (found == r->made.end()) return nullptr;
    Entity* e = found->second;
    return e == &r->ctx->player->e || r->mobMade.count(e) ? e : nullptr;
}

}  // namespace

SaveContext SaveContext_of(WorldSim* world)
{
    EntityTables* t = &world->entities;
    return SaveContext{world,
                       &world->level,
                       &world->player,
                       t->mobs,
                       &t->mobCount,
                       MOB_CAPACITY,
                       t->items,
                       &t->itemCount,
                       ITEM_CAPACITY,
                       t->arrows,
                       &t->arrowCount,
                       ARROW_CAPACITY,
                       t->primedTnt,
                       &t->primedTntCount,
                       PRIMED_TNT_CAPACITY};
}

bool LevelFile_restoreEntities(const SaveContext* ctx, LevelGraph* graph, std::vector<RestoredEntity>* restored)
{
    if (!graph->reader) return false;
    Restore r;
    r.ctx = ctx;
    r.root = graph->root;
    FieldLookup_init(&r.f, graph->reader);
    r.seen.assign(graph->reader->handles.size(), 0);
    r.inGrid.assign(graph->reader->handles.size(), 0);
    r.out = restored;
    r.playerRestored = false;
    const StreamValue* blockMap = FieldLookup_object(&r.f, graph->root, nullptr, "blockMap");
    const StreamValue* all = blockMap ? FieldLookup_object(&r.f, blockMap, nullptr, "all") : nullptr;
    if (isList(all)) {
        markGrid(&r, blockMap);
        for (int k = 0; k < all->annotationCount; k++) {
            const StreamValue* v = all->annotations[k];
            // One entity per stream object, however often the list names it.
            if (!v || v->kind != StreamKind_object || r.seen[(size_t)v->handle]) continue;
            r.seen[(size_t)v->handle] = 1;
            restoreOne(&r, v);
        }
        for (auto& link : r.links) *link.first = resolve(&r, link.second);
    }
    LevelGraph_free(graph);
    return r.playerRestored;
}
