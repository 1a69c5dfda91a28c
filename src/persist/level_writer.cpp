// Serialising a snapshot into the version-2 object stream: the Level, its block
// map with the entity list and grid, and every entity with its box, AI and links.
#include <cstdio>
#include <cstring>

#include "persist/level_classes.h"
#include "persist/level_graph.h"
#include "persist/level_snapshot.h"
#include "persist/safe_file.h"

namespace {

// Entities written in full inside one another (a mob's target, that target's
// target, ...) nest no deeper than this, so our own reader's nesting cap is never
// reached; a link further down is written as null (its entity follows in the list).
constexpr int kMaxLinkDepth = 32;

// Identities of the objects that have no record of their own.
struct PrivateKeys {
    // The addresses of these members stand for objects that exist in the file but not in the
    // snapshot. Being separate members, they have distinct addresses, so no two such objects can
    // be mistaken for one another.
    char blockMap, slot, slot2, tmp, all, entityGrid, playerAI, playerAIRandom;
};
// Nothing reads the values; the one constant instance lives as long as the program, so an address
// taken from it stays good throughout a save.
const PrivateKeys keys = {};

// The state of one serialisation, handed down through the write functions: the output, the
// snapshot it is read from, the nesting count and the first fault.
struct Writer {
    ObjectWriter w;
    const LevelSnapshot* s;
    int depth;  // entities being written in full, one inside another
    // Writing does not stop when this is set. LevelSnapshot_serialize looks at it once at the end
    // and then gives up the whole stream.
    bool fault;
    char faultText[96];
};

void fault(Writer* c, const char* text, const char* detail)
{
    // The first fault is kept, as later ones may just follow from it.
    if (c->fault) return;
    c->fault = true;
    snprintf(c->faultText, sizeof c->faultText, "%s %s", text, detail);
}

// The values of one class's fields, in the descriptor's order. Each value names
// its field, so a value written out of order is caught instead of shifting the rest.
struct Fields {
    Writer* c;
    const ClassDesc* d;
    // Position in the descriptor of the field expected next; it moves on only when name and type
    // both match.
    int i = 0;

    Fields(Writer* writer, const ClassDesc* desc) : c(writer), d(desc) {}

    // On a mismatch i stays put and the scalar writers skip their value. L and A ignore the
    // result, so their caller still writes the object. Neither reaches a file, because the
    // recorded fault makes LevelSnapshot_serialize fail.
    bool next(const char* name, char type)
    {
        // The bound is tested first, so that one field too many is reported instead of being read
        // from beyond the descriptor's array.
        if (i >= d->fieldCount || strcmp(d->fields[i].name, name) != 0 || d->fields[i].typeCode != type) {
            fault(c, "field out of order:", name);
            return false;
        }
        i++;
        return true;
    }
    void F(const char* name, float v)
    {
        if (next(name, 'F')) ObjectWriter_writeFloat(&c->w, v);
    }
    void D(const char* name, double v)
    {
        if (next(name, 'D')) ObjectWriter_writeDouble(&c->w, v);
    }
    void I(const char* name, int32_t v)
    {
        if (next(name, 'I')) ObjectWriter_writeInt(&c->w, v);
    }
    void J(const char* name, int64_t v)
    {
        if (next(name, 'J')) ObjectWriter_writeLong(&c->w, v);
    }
    void Z(const char* name, bool v)
    {
        if (next(name, 'Z')) ObjectWriter_writeByte(&c->w, v ? 1 : 0);
    }
    void B(const char* name, int v)
    {
        if (next(name, 'B')) ObjectWriter_writeByte(&c->w, v);
    }
    // Object and array fields: the caller writes the value right after.
    void L(const char* name) { next(name, 'L'); }
    void A(const char* name) { next(name, '['); }
    // Finds fields left out at the end of a class, which next cannot notice because no later call
    // comes to disagree with the descriptor. Call it after the last value, including the object
    // and array values.
    void end()
    {
        if (i != d->fieldCount) fault(c, "fields missing in", d->name);
    }
};

// ---- Library objects ----

void writeRandom(Writer* c, const void* identity, const Random* r)
{
    // The identity is passed apart from the values, so that a generator can be registered under a
    // key when its record is not the natural owner, as for the player's AI.
    ObjectWriter_writeNewObject(&c->w, &LevelClass_random, identity);
    Fields f(c, &LevelClass_random);
    f.Z("haveNextNextGaussian", r->haveNextNextGaussian != 0);
    f.D("nextNextGaussian", r->nextNextGaussian);
    f.J("seed", r->seed);
    f.end();
    ObjectWriter_writeEndBlockData(&c->w);  // no custom data
}

// Capacity of a list grown one element at a time to count elements.
int32_t listCapacity(int32_t count)
{
    // Starts at 10 and grows by half plus one: 10, 16, 25, 38. A count of 11 gives 16, a count of
    // 17 gives 25, and an empty list still gives 10. The 64-bit type keeps the multiplication by 3
    // from overflowing.
    int64_t capacity = 10;
    while (capacity < count) capacity = capacity * 3 / 2 + 1;
    return (int32_t)capacity;
}

// Declared early because the calls are circular: a list writes entities, a mob's AI writes its
// target, and an arrow writes its owner.
void writeEntity(Writer* c, SnapshotRef ref);

// A null identity is passed for the grid's lists, which nothing refers to later. refs may be null
// when count is 0, since it is then never read.
void writeList(Writer* c, const void* identity, const SnapshotRef* refs, int32_t count)
{
    ObjectWriter_writeNewObject(&c->w, &LevelClass_arrayList, identity);
    Fields f(c, &LevelClass_arrayList);
    f.I("size", count);
    f.end();
    int32_t capacity = listCapacity(count);
    // ArrayList's own serial form puts the capacity in a block of data before the elements, as a
    // big-endian int. For 11 elements the capacity is 16 and the bytes are 0, 0, 0, 16.
    uint8_t data[4] = {(uint8_t)(capacity >> 24), (uint8_t)(capacity >> 16), (uint8_t)(capacity >> 8),
                       (uint8_t)capacity};
    ObjectWriter_writeBlockData(&c->w, data, 4);
    for (int32_t i = 0; i < count; i++) writeEntity(c, refs[i]);
    ObjectWriter_writeEndBlockData(&c->w);
}

// ---- Entities ----

const Entity* headOf(const LevelSnapshot* s, SnapshotRef ref)
{
    // The address returned doubles as the entity's identity in the stream, so the snapshot's
    // vectors must not be resized while it is being written. The index is not checked; it has to
    // come from classify or entityList.
    switch (ref.pool) {
    case SNAPSHOT_PLAYER: return &s->player.e;
    case SNAPSHOT_MOB: return &s->mobs[(size_t)ref.index].e;
    case SNAPSHOT_ITEM: return &s->items[(size_t)ref.index].e;
    case SNAPSHOT_ARROW: return &s->arrows[(size_t)ref.index].e;
    case SNAPSHOT_PRIMED_TNT: return &s->primedTnt[(size_t)ref.index].e;
    default: return nullptr;
    }
}

void writeBox(Writer* c, const AABB* bb)
{
    ObjectWriter_writeNewObject(&c->w, &LevelClass_aabb, bb);
    Fields f(c, &LevelClass_aabb);
    f.F("epsilon", 0.0f);
    f.F("x0", bb->x0);
    f.F("x1", bb->x1);
    f.F("y0", bb->y0);
    f.F("y1", bb->y1);
    f.F("z0", bb->z0);
    f.F("z1", bb->z1);
    f.end();
}

// The head. Items, arrows and TNT carry their motion and angles in their own
// class, so the head's are written as 0 for them.
void writeEntityFields(Writer* c, const Entity* e, bool headMotion, bool slide)
{
    // Applied to the two angles, their previous values and the three motion components; position
    // and the remaining head fields are written as they are.
    auto m = [headMotion](float v) { return headMotion ? v : 0.0f; };
    Fields f(c, &LevelClass_entity);
    f.F("bbHeight", e->bbHeight);
    f.F("bbWidth", e->bbWidth);
    f.Z("collision", e->collision);
    f.F("fallDistance", e->fallDistance);
    f.F("footSize", e->footSize);
    f.F("heightOffset", e->heightOffset);
    f.Z("horizontalCollision", e->horizontalCollision);
    f.Z("hovered", false);
    f.Z("makeStepSound", e->makeStepSound);
    f.I("nextStep", e->nextStep);
    f.Z("noPhysics", e->noPhysics);
    f.Z("onGround", e->onGround);
    f.F("pushthrough", e->pushthrough);
    f.Z("removed", e->removed);
    f.Z("slide", slide);
    f.I("textureId", 0);
    f.F("walkDist", e->walkDist);
    f.F("walkDistO", e->walkDistO);
    f.F("x", e->x);
    // Without an old position the current one is written in its place. writeGrid makes the same
    // choice, so an entity's grid cell agrees with the old position stored in its head.
    f.F("xOld", e->hasOldPos ? e->xOld : e->x);
    f.F("xRot", m(e->xRot));
    f.F("xRotO", m(e->xRotO));
    f.F("xd", m(e->xd));
    f.F("xo", e->xo);
    f.F("y", e->y);
    f.F("yOld", e->hasOldPos ? e->yOld : e->y);
    f.F("yRot", m(e->yRot));
    f.F("yRotO", m(e->yRotO));
    f.F("ySlideOffset", e->ySlideOffset);
    f.F("yd", m(e->yd));
    f.F("yo", e->yo);
    f.F("z", e->z);
    f.F("zOld", e->hasOldPos ? e->zOld : e->z);
    f.F("zd", m(e->zd));
    f.F("zo", e->zo);
    f.L("bb");
    writeBox(c, &e->bb);
    f.L("blockMap");
    // The block map and the level are both begun before the first entity is written, so they can
    // be named here by reference. Writing an entity outside writeLevel would break that.
    ObjectWriter_writeReference(&c->w, &keys.blockMap);
    f.L("level");
    ObjectWriter_writeReference(&c->w, &c->s->level);
    f.end();
}

// What the Mob class holds beside the head's mob fields: constants of the kind.
struct MobLook {
    float bobStrength;
    int32_t deathScore;
    // 180 for the player and 0 for the mobs.
    float rotOffs;
    // The player's come from its record; mobs get 0 for both.
    float tilt, oTilt;
    const char* modelName;
    const char* textureName;
};

// The Mob class's fields; writeAI writes the `ai` object.
template <typename WriteAI>
void writeMobFields(Writer* c, const Entity* e, const MobLook& look, WriteAI writeAI)
{
    // Scalars come first and the three object fields after them, as the descriptor's order is
    // checked. The AI is passed as a callable because its object must land in the middle of this
    // class's values.
    Fields f(c, &LevelClass_mob);
    f.I("airSupply", e->airSupply);
    f.Z("allowAlpha", true);
    f.F("animStep", e->animStep);
    f.F("animStepO", e->animStepO);
    f.I("attackTime", e->attackTime);
    f.F("bobStrength", look.bobStrength);
    f.Z("dead", e->dead);
    f.I("deathScore", look.deathScore);
    f.I("deathTime", e->deathTime);
    f.Z("hasHair", true);
    f.I("health", e->health);
    f.F("hurtDir", e->hurtDir);
    f.I("hurtDuration", e->hurtDuration);
    f.I("hurtTime", e->hurtTime);
    f.I("invulnerableDuration", 20);
    f.I("invulnerableTime", e->invulnerableTime);
    f.I("lastHealth", e->lastHealth);
    f.F("oRun", e->oRun);
    f.F("oTilt", look.oTilt);
    f.F("renderOffset", e->renderOffset);
    f.F("rot", e->rot);
    f.F("rotA", e->rotA);
    f.F("rotOffs", look.rotOffs);
    f.F("run", e->run);
    f.F("speed", 1.0f);
    f.I("tickCount", e->tickCount);
    f.F("tilt", look.tilt);
    f.F("timeOffs", e->timeOffs);
    f.F("yBodyRot", e->yBodyRot);
    f.F("yBodyRotO", e->yBodyRotO);
    f.L("ai");
    writeAI();
    f.L("modelName");
    ObjectWriter_writeString(&c->w, look.modelName);
    f.L("textureName");
    ObjectWriter_writeString(&c->w, look.textureName);
    f.end();
}

// The BasicAI part of an AI object; the caller has written the AI part.
void writeBasicAI(Writer* c, const AI* ai, SnapshotRef target, const void* mob, const void* randomIdentity,
                  const Random* random)
{
    Fields f(c, &LevelClass_basicAI);
    f.I("attackDelay", ai->attackDelay);
    f.Z("jumping", ai->jumping);
    f.I("noActionTime", ai->noActionTime);
    f.F("runSpeed", ai->runSpeed);
    f.F("xxa", ai->xxa);
    f.F("yRotA", ai->yRotA);
    f.F("yya", ai->yya);
    f.L("attackTarget");
    // May write another whole entity at this point. If mob A targets mob B and B is still
    // unwritten, B goes out in full inside A's AI, and the list later holds a reference to it.
    writeEntity(c, target);
    f.L("level");
    ObjectWriter_writeReference(&c->w, &c->s->level);
    f.L("mob");
    // The owner's object was begun before its AI, so this is a reference back to it and not a
    // second copy.
    ObjectWriter_writeReference(&c->w, mob);
    f.L("random");
    writeRandom(c, randomIdentity, random);
    f.end();
}

// Must come before writeBasicAI: the values of an object go out class by class, starting from the
// base.
void writeAIPart(Writer* c, int32_t defaultLookAngle)
{
    Fields f(c, &LevelClass_ai);
    f.I("defaultLookAngle", defaultLookAngle);
    f.end();
}

// this$0 is the hidden field in which a Java inner class keeps its enclosing object. Here that is
// the mob or player the AI belongs to.
void writeOuterRef(Writer* c, const ClassDesc* cls, const void* outer)
{
    Fields f(c, cls);
    f.L("this$0");
    ObjectWriter_writeReference(&c->w, outer);
    f.end();
}

void writePlayerAI(Writer* c)
{
    const Player* p = &c->s->player;
    ObjectWriter_writeNewObject(&c->w, &LevelClass_playerAI, &keys.playerAI);
    writeAIPart(c, 0);
    // A blank AI supplies the values: no target, zero timers and only a run speed. It is a local,
    // so the identities come from keys and not from its address.
    AI none = {};
    none.runSpeed = 0.7f;
    writeBasicAI(c, &none, SnapshotRef{SNAPSHOT_NONE, -1}, &p->e, &keys.playerAIRandom, &c->s->playerAIRandom);
    writeOuterRef(c, &LevelClass_playerAI, &p->e);
}

void writeInventory(Writer* c, const Inventory* inv)
{
    ObjectWriter_writeNewObject(&c->w, &LevelClass_inventory, inv);
    Fields f(c, &LevelClass_inventory);
    // The selected slot is the one scalar and precedes the arrays, each of which is written with
    // INVENTORY_SLOTS elements.
    f.I("selected", inv->selected);
    f.A("count");
    ObjectWriter_writeIntArray(&c->w, inv->count, INVENTORY_SLOTS);
    f.A("popTime");
    ObjectWriter_writeIntArray(&c->w, inv->popTime, INVENTORY_SLOTS);
    f.A("slots");
    ObjectWriter_writeIntArray(&c->w, inv->slots, INVENTORY_SLOTS);
    f.end();
}

// The index is unused, as there is one player; the parameter is there so that the function fits
// the entityWriters table.
void writePlayer(Writer* c, int32_t)
{
    const Player* p = &c->s->player;
    ObjectWriter_writeNewObject(&c->w, &LevelClass_player, &p->e);
    writeEntityFields(c, &p->e, true, true);
    MobLook look = {1.0f, 0, 180.0f, p->tilt, p->oTilt, "humanoid", "/char.png"};
    writeMobFields(c, &p->e, look, [&] { writePlayerAI(c); });
    // The third layer of the object, after the head and the Mob class. Exchanging these calls
    // would put values under the wrong class.
    Fields f(c, &LevelClass_player);
    f.I("arrows", p->arrows);
    f.F("bob", p->bob);
    f.F("oBob", p->oBob);
    f.I("score", p->score);
    f.B("userType", p->userType);
    f.L("inventory");
    writeInventory(c, &p->inventory);
    f.end();
}

// What the file says of each mob kind.
struct MobKindOut {
    const ClassDesc* cls;
    const ClassDesc* aiClass;
    // Whether a BasicAttackAI part with the damage follows the BasicAI part.
    bool writesDamage;
    // Whether the AI's own class comes last with a reference to its mob.
    bool writesOuter;
    int32_t deathScore;
    const char* modelName;
    const char* textureName;
};

// Indexed by mobKind, so the rows must stay in the order of that enum. A skeleton's AI is written
// in four parts: AI, BasicAI, the damage, then its outer reference. A pig's has just the first
// two, and a sheep's skips the damage but has the outer reference.
const MobKindOut mobKinds[MOB_KIND_COUNT] = {
    {&LevelClass_zombie, &LevelClass_basicAttackAI, true, false, 80, "zombie", "/mob/zombie.png"},
    {&LevelClass_skeleton, &LevelClass_skeletonAI, true, true, 120, "skeleton", "/mob/skeleton.png"},
    {&LevelClass_creeper, &LevelClass_creeperAI, true, true, 200, "creeper", "/mob/creeper.png"},
    {&LevelClass_pig, &LevelClass_basicAI, false, false, 0, "pig", "/mob/pig.png"},
    {&LevelClass_spider, &LevelClass_jumpAttackAI, true, false, 105, "spider", "/mob/spider.png"},
    {&LevelClass_sheep, &LevelClass_sheepAI, false, true, 0, "sheep", "/mob/sheep.png"},
};

void writeMobAI(Writer* c, int32_t index, const MobKindOut& kind)
{
    const Mob* m = &c->s->mobs[(size_t)index];
    ObjectWriter_writeNewObject(&c->w, kind.aiClass, &m->ai);
    writeAIPart(c, m->ai.defaultLookAngle);
    // mobTargets runs parallel to mobs, so the same index serves both. A mob's generator lies in
    // its own record, hence its address is the identity as well as the source of the values.
    writeBasicAI(c, &m->ai, c->s->mobTargets[(size_t)index], &m->e, &m->ai.random, &m->ai.random);
    if (kind.writesDamage) {
        Fields f(c, &LevelClass_basicAttackAI);
        f.I("damage", m->ai.damage);
        f.end();
    }
    if (kind.writesOuter) writeOuterRef(c, kind.aiClass, &m->e);
}

void writeMob(Writer* c, int32_t index)
{
    const Mob* m = &c->s->mobs[(size_t)index];
    const MobKindOut& kind = m->mobKind >= 0 && m->mobKind < MOB_KIND_COUNT ? mobKinds[m->mobKind] : mobKinds[MOB_PIG];  // a kind the file has no class for is saved as a pig
    ObjectWriter_writeNewObject(&c->w, kind.cls, &m->e);
    writeEntityFields(c, &m->e, true, true);
    // The bob strength is the mob's own, while score, model and texture come from the kind; a mob
    // saved as a pig therefore gets the pig's look too.
    MobLook look = {m->bobStrength, kind.deathScore, 0.0f, 0.0f, 0.0f, kind.modelName, kind.textureName};
    writeMobFields(c, &m->e, look, [&] { writeMobAI(c, index, kind); });
    // Tests the class chosen above and not mobKind, so the extra fields always suit the class
    // written. Creepers, pigs and spiders add nothing after the Mob part.
    if (kind.cls == &LevelClass_zombie || kind.cls == &LevelClass_skeleton) {
        Fields f(c, &LevelClass_humanoidMob);
        f.Z("armor", m->armor);
        f.Z("helmet", m->helmet);
        f.end();
    } else if (kind.cls == &LevelClass_sheep) {
        Fields f(c, &LevelClass_sheep);
        f.F("graze", m->graze);
        f.F("grazeO", m->grazeO);
        f.Z("grazing", m->grazing);
        f.I("grazingTime", m->grazingTime);
        f.Z("hasFur", m->hasFur);
        f.end();
    }
}

void writeItem(Writer* c, int32_t index)
{
    const Item* it = &c->s->items[(size_t)index];
    ObjectWriter_writeNewObject(&c->w, &LevelClass_item, &it->e);
    // The head gets zeros for motion and angles; the real motion follows in the Item part below.
    writeEntityFields(c, &it->e, false, true);
    Fields f(c, &LevelClass_item);
    f.I("age", it->age);
    f.I("resource", it->resource);
    f.F("rot", it->rot);
    f.I("tickCount", it->tickCount);
    f.F("xd", it->e.xd);
    f.F("yd", it->e.yd);
    f.F("zd", it->e.zd);
    f.end();
}

void writeArrow(Writer* c, int32_t index)
{
    const Arrow* a = &c->s->arrows[(size_t)index];
    ObjectWriter_writeNewObject(&c->w, &LevelClass_arrow, &a->e);
    // Arrows are the one kind written with slide false.
    writeEntityFields(c, &a->e, false, false);
    Fields f(c, &LevelClass_arrow);
    f.I("damage", a->damage);
    f.F("gravity", a->gravity);
    f.Z("hasHit", a->hasHit);
    f.I("stickTime", a->stickTime);
    f.I("time", a->time);
    f.I("type", a->type);
    f.F("xRot", a->e.xRot);
    f.F("xRotO", a->e.xRotO);
    f.F("xd", a->e.xd);
    f.F("yRot", a->e.yRot);
    f.F("yRotO", a->e.yRotO);
    f.F("yd", a->e.yd);
    f.F("zd", a->e.zd);
    f.L("owner");
    // An owner already in the stream becomes a reference. In the entity list the player and the
    // mobs precede the arrows, so one of them as owner has normally been written by now.
    writeEntity(c, c->s->arrowOwners[(size_t)index]);
    f.end();
}

void writePrimedTnt(Writer* c, int32_t index)
{
    const PrimedTnt* t = &c->s->primedTnt[(size_t)index];
    ObjectWriter_writeNewObject(&c->w, &LevelClass_primedTnt, &t->e);
    writeEntityFields(c, &t->e, false, true);
    Fields f(c, &LevelClass_primedTnt);
    f.Z("defused", t->defused);
    f.I("life", t->life);
    // Motion is taken from the TNT record's own fields, whereas items and arrows take theirs from
    // the head.
    f.F("xd", t->xd);
    f.F("yd", t->yd);
    f.F("zd", t->zd);
    f.end();
}

// By SnapshotPool.
void (*const entityWriters[])(Writer*, int32_t) = {
    nullptr, writePlayer, writeMob, writeItem, writeArrow, writePrimedTnt,
};

// In full the first time, as a reference after that; null for no entity.
void writeEntity(Writer* c, SnapshotRef ref)
{
    // SNAPSHOT_NONE ends here as null, so the empty first entry of entityWriters is never called.
    const Entity* head = headOf(c->s, ref);
    if (!head) {
        ObjectWriter_writeNull(&c->w);
        return;
    }
    // Tried before the depth test, so a link to an entity already begun survives at any depth. It
    // also ends cycles: when A targets B and B targets A, the inner A is a reference because A was
    // registered before its fields.
    if (ObjectWriter_writeReference(&c->w, head)) return;
    // Take a chain of unwritten mobs, each targeting the next. The first is written at depth 0 and
    // the 32nd at depth 31; the 33rd finds depth 32 and its link becomes null.
    if (c->depth >= kMaxLinkDepth) {
        ObjectWriter_writeNull(&c->w);
        return;
    }
    c->depth++;
    entityWriters[ref.pool](c, ref.index);
    c->depth--;
}

// ---- The block map ----

// A coordinate's grid cell: times 1/16 truncated toward zero, kept inside the grid.
int32_t gridCell(float v, int32_t size)
{
    // With 16 cells, 40 gives 2.5 and cell 2, -5 gives cell 0, and 300 gives 18.75 and cell 15.
    // The range is tested before the cast because converting a float that does not fit an int is
    // undefined.
    float t = v * (1.0f / 16.0f);
    int32_t cell = t >= (float)size ? size - 1 : (t > 0.0f ? (int32_t)t : 0);  // NaN lands in cell 0
    // Matters for sizes too large for a float to hold exactly, where the comparison above may be
    // made against a rounded-up size.
    return cell < size ? cell : size - 1;
}

// The entity list: the player, the mobs, the items and arrows not being
// collected (the snapshot holds no others), the primed TNT.
std::vector<SnapshotRef> entityList(const LevelSnapshot* s)
{
    std::vector<SnapshotRef> all;
    all.reserve(1 + s->mobs.size() + s->items.size() + s->arrows.size() + s->primedTnt.size());
    // This order is the order in the file, and writeGrid keeps it within each cell.
    all.push_back({SNAPSHOT_PLAYER, 0});
    for (size_t i = 0; i < s->mobs.size(); i++) all.push_back({SNAPSHOT_MOB, (int32_t)i});
    for (size_t i = 0; i < s->items.size(); i++) all.push_back({SNAPSHOT_ITEM, (int32_t)i});
    for (size_t i = 0; i < s->arrows.size(); i++) all.push_back({SNAPSHOT_ARROW, (int32_t)i});
    for (size_t i = 0; i < s->primedTnt.size(); i++) all.push_back({SNAPSHOT_PRIMED_TNT, (int32_t)i});
    return all;
}

// Each cell's list holds the listed entities of that cell in list order;
// they are all written by now, so the lists hold references.
void writeGrid(Writer* c, const std::vector<SnapshotRef>& all, int32_t gw, int32_t gh, int32_t gd)
{
    // A counting sort: count the entities per cell, turn the counts into start positions, then
    // drop each entity into its place. This needs no separate container per cell.
    int64_t cells = (int64_t)gw * gh * gd;
    std::vector<int32_t> start((size_t)cells + 1, 0);
    std::vector<int32_t> cellOf(all.size(), -1);
    for (size_t i = 0; i < all.size(); i++) {
        const Entity* e = headOf(c->s, all[i]);
        // Such an entity stays in the list of all entities but keeps -1 here and appears in no
        // cell.
        if (!e->inBlockMap) continue;
        bool old = e->hasOldPos;
        int32_t x = gridCell(old ? e->xOld : e->x, gw);
        // The level's depth is its vertical extent, so y is bounded by gd and z by gh.
        int32_t y = gridCell(old ? e->yOld : e->y, gd);
        int32_t z = gridCell(old ? e->zOld : e->z, gh);
        // x varies fastest, then y, then z. In a grid with gw 16 and gd 4, the cell x 2, y 1, z 3
        // is (3 * 4 + 1) * 16 + 2 = 210.
        cellOf[i] = (int32_t)(((int64_t)z * gd + y) * gw + x);
        // Counted one place up, so that the running sum leaves in start[k] the number of entities
        // before cell k.
        start[(size_t)cellOf[i] + 1]++;
    }
    // Counts of 2, 0 and 1 become starts of 0, 2, 2, 3: cell k owns the range from start[k] up to
    // start[k + 1], and the last entry is the total.
    for (int64_t k = 0; k < cells; k++) start[(size_t)k + 1] += start[(size_t)k];
    std::vector<SnapshotRef> sorted((size_t)start[(size_t)cells]);
    // A second copy of the starts, advanced as cells fill up; start itself must stay intact, since
    // it marks out the lists written below.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < all.size(); i++)
        if (cellOf[i] >= 0) sorted[(size_t)fill[(size_t)cellOf[i]]++] = all[i];

    // The array has one list per cell, and empty cells get an empty list, not null.
    ObjectWriter_writeNewArray(&c->w, &LevelClass_arrayListArray, &keys.entityGrid, (int32_t)cells);
    for (int64_t k = 0; k < cells; k++)
        writeList(c, nullptr, sorted.data() + start[(size_t)k], start[(size_t)k + 1] - start[(size_t)k]);
}

void writeSlot(Writer* c, const void* identity)
{
    ObjectWriter_writeNewObject(&c->w, &LevelClass_blockMapSlot, identity);
    Fields f(c, &LevelClass_blockMapSlot);
    f.I("xSlot", 0);
    f.I("ySlot", 0);
    f.I("zSlot", 0);
    f.L("this$0");
    ObjectWriter_writeReference(&c->w, &keys.blockMap);
    f.end();
}

void writeBlockMap(Writer* c)
{
    const Level* l = &c->s->level;
    // Sixteen blocks to a cell and at least one cell: a width of 256 gives 16, a width of 8 gives
    // 1 instead of 0.
    int32_t gw = l->width / 16 > 1 ? l->width / 16 : 1;
    int32_t gh = l->height / 16 > 1 ? l->height / 16 : 1;
    int32_t gd = l->depth / 16 > 1 ? l->depth / 16 : 1;
    std::vector<SnapshotRef> all = entityList(c->s);
    // Has to precede the list, because the entities in it refer back to the block map.
    ObjectWriter_writeNewObject(&c->w, &LevelClass_blockMap, &keys.blockMap);
    Fields f(c, &LevelClass_blockMap);
    f.I("depth", gd);
    f.I("height", gh);
    f.I("width", gw);
    f.L("all");
    // Here the entities are written in full; the grid and the level's player field that follow
    // refer back to them.
    writeList(c, &keys.all, all.data(), (int32_t)all.size());
    f.A("entityGrid");
    writeGrid(c, all, gw, gh, gd);
    f.L("slot");
    writeSlot(c, &keys.slot);
    f.L("slot2");
    // A key of its own makes this a second object instead of a reference to the first slot.
    writeSlot(c, &keys.slot2);
    f.L("tmp");
    writeList(c, &keys.tmp, nullptr, 0);
    f.end();
}

// Readers of this format take strings as modified UTF-8 and reject a file with
// any other bytes; names come from the command line, so only printable ASCII goes out.
void writeText(Writer* c, const char* text)
{
    char clean[64];
    // Takes at most 63 characters, leaving room for the terminator; a longer name is cut, and text
    // is not read beyond that limit.
    size_t n = strnlen(text, sizeof clean - 1);
    for (size_t i = 0; i < n; i++) {
        unsigned char ch = (unsigned char)text[i];
        // Works byte by byte, so a letter of two UTF-8 bytes turns into two question marks.
        // Compared as unsigned, bytes from 0x80 up fail the test for being too large.
        clean[i] = ch >= 0x20 && ch <= 0x7E ? (char)ch : '?';
    }
    clean[n] = '\0';
    ObjectWriter_writeString(&c->w, clean);
}

void writeLevel(Writer* c)
{
    const Level* l = &c->s->level;
    // Begun first of all, since the entities and their AIs refer to the level while its own fields
    // are still being written.
    ObjectWriter_writeNewObject(&c->w, &LevelClass_level, l);
    Fields f(c, &LevelClass_level);
    f.I("cloudColor", l->cloudColor);
    f.J("createTime", l->createTime);
    f.Z("creativeMode", l->creativeMode);
    f.I("depth", l->depth);
    f.I("fogColor", l->fogColor);
    f.Z("growTrees", l->growTrees);
    f.I("height", l->height);
    f.Z("networkMode", false);
    f.F("rotSpawn", l->rotSpawn);
    f.I("skyColor", l->skyColor);
    f.I("tickCount", l->tickCount);
    f.I("unprocessed", l->unprocessed);
    f.I("waterLevel", l->waterLevel);
    f.I("width", l->width);
    f.I("xSpawn", l->xSpawn);
    f.I("ySpawn", l->ySpawn);
    f.I("zSpawn", l->zSpawn);
    f.L("blockMap");
    writeBlockMap(c);
    f.A("blocks");
    ObjectWriter_writeByteArray(&c->w, c->s->blocks.data(), (int32_t)c->s->blocks.size());
    f.L("creator");
    writeText(c, l->creator);
    f.L("name");
    writeText(c, l->name);
    f.L("player");
    // The player headed the entity list, so this comes out as a reference to that object.
    writeEntity(c, SnapshotRef{SNAPSHOT_PLAYER, 0});
    f.end();
}

}  // namespace

bool LevelSnapshot_serialize(const LevelSnapshot* snapshot, std::vector<uint8_t>* stream, char* why, size_t whySize)
{
    Writer c = {};
    c.s = snapshot;
    bool ok = false;
    try {
        ObjectWriter_init(&c.w);
        // A rough size to spare most regrowth, not a limit. With 4194304 blocks and 20 mobs it is
        // 4194304 + 65536 + 36864 = 4296704 bytes.
        c.w.bytes.reserve(snapshot->blocks.size() + 65536 + 1024 * (snapshot->mobs.size() + 16));
        writeLevel(&c);
        ok = !c.fault;
        if (!ok) snprintf(why, whySize, "internal error: %s", c.faultText);
        // Hands the bytes over without copying them. On failure the caller's vector is left as it
        // was.
        if (ok) stream->swap(c.w.bytes);
    } catch (const std::bad_alloc&) {
        snprintf(why, whySize, "out of memory");
        ok = false;
    }
    // Reached after success, a fault and a caught allocation failure alike, so the writer's
    // resources are released in each case.
    ObjectWriter_free(&c.w);
    return ok;
}

bool LevelSnapshot_write(const LevelSnapshot* snapshot, const char* path, char* why, size_t whySize)
{
    std::vector<uint8_t> stream;
    if (!LevelSnapshot_serialize(snapshot, &stream, why, whySize)) return false;
    static const uint8_t header[5] = {0x27, 0x1B, 0xB7, 0x88, 0x02};
    // The magic and version go in as a part of their own, so the large stream need not be copied
    // to put five bytes before it.
    const SafeFilePart parts[2] = {{header, sizeof header}, {stream.data(), stream.size()}};
    return SafeFile_writeGzip(path, parts, 2, why, whySize);
}

bool LevelFile_save(const SaveContext* ctx, const char* path)
{
    // Set beforehand because LevelSnapshot_take gives no reason when it returns null, and the
    // write that could fill this in is then skipped.
    char why[256] = "out of memory";
    LevelSnapshot* snapshot = LevelSnapshot_take(ctx);
    bool ok = snapshot && LevelSnapshot_write(snapshot, path, why, sizeof why);
    // Also runs when no snapshot was made, as deleting a null pointer does nothing.
    LevelSnapshot_free(snapshot);
    if (!ok) {
        // The reason is passed as an argument and not as the format, so a percent sign in it is
        // kept as text.
        LevelFile_setError("%s", why);
        fprintf(stderr, "Could not save %s: %s\n", path, why);
    }
    return ok;
}
