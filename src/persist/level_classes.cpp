// The class descriptors of "level.dat". Field order, names, type codes and
// version numbers are the file format: readers match them byte for byte.
#include "persist/level_classes.h"

// Describes the classes of a saved level as constant tables in the terms of Java serialization. A
// FieldDesc table lists only the fields a class declares itself; the ClassDesc that uses it adds
// the class name, version, flags and superclass, so an object's full set of fields is found by
// following the superclass pointers. In each table the primitive fields come first and the 'L' and
// '[' fields after them, both groups sorted by name with capitals before small letters. The lists
// at the end serve to pick a mob's class by kind and to check the names and versions in a loaded
// file.
#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

// Field signatures spell a class with slashes between 'L' and ';', while the descriptors below
// name the same class with dots. Both spellings belong to the format, so one can't stand in for
// the other.
static const char* const stringSig = "Ljava/lang/String;";
static const char* const entitySig = "Lcom/vellor/stonewick/Entity;";
static const char* const levelSig = "Lcom/vellor/stonewick/level/Level;";
static const char* const blockMapSig = "Lcom/vellor/stonewick/level/BlockMap;";
// This is the declared type of the field, an interface. The object stored there brings its own
// class, such as java.util.ArrayList, so the signature and the class of the value need not agree.
static const char* const listSig = "Ljava/util/List;";

// ---- Level and its block map ----

static const FieldDesc levelFields[] = {
    {'I', "cloudColor", ""},    {'J', "createTime", ""},     {'Z', "creativeMode", ""},
    {'I', "depth", ""},         {'I', "fogColor", ""},       {'Z', "growTrees", ""},
    {'I', "height", ""},        {'Z', "networkMode", ""},    {'F', "rotSpawn", ""},
    {'I', "skyColor", ""},      {'I', "tickCount", ""},      {'I', "unprocessed", ""},
    {'I', "waterLevel", ""},    {'I', "width", ""},          {'I', "xSpawn", ""},
    {'I', "ySpawn", ""},        {'I', "zSpawn", ""},         {'L', "blockMap", blockMapSig},
    {'[', "blocks", "[B"},      {'L', "creator", stringSig}, {'L', "name", stringSig},
    {'L', "player", entitySig},
};
// COUNT needs the array itself, here 22 rows; given a pointer it would compile and yield a wrong
// number. The count follows the table when a row is added, but the row still has to go in at its
// sorted place.
const ClassDesc LevelClass_level = {
    "com.vellor.stonewick.level.Level", 0, SC_SERIALIZABLE, COUNT(levelFields), levelFields, nullptr};

// entityGrid is declared as an array of List, yet Java lets it hold an ArrayList[] too, whose
// class name is the one in LevelClass_arrayListArray. A check on the array's class must therefore
// use the name of the value's class and not this signature.
static const FieldDesc blockMapFields[] = {
    {'I', "depth", ""},
    {'I', "height", ""},
    {'I', "width", ""},
    {'L', "all", listSig},
    {'[', "entityGrid", "[Ljava/util/List;"},
    {'L', "slot", "Lcom/vellor/stonewick/level/BlockMap$Slot;"},
    {'L', "slot2", "Lcom/vellor/stonewick/level/BlockMap$Slot;"},
    {'L', "tmp", listSig},
};
const ClassDesc LevelClass_blockMap = {
    "com.vellor.stonewick.level.BlockMap", 0, SC_SERIALIZABLE, COUNT(blockMapFields), blockMapFields, nullptr};

// this$0 is the hidden reference Java gives an inner class to the object it belongs to, here the
// block map. With slot and slot2 pointing the other way the graph has cycles, so code that follows
// references must recognise objects it has already met.
static const FieldDesc slotFields[] = {
    {'I', "xSlot", ""},
    {'I', "ySlot", ""},
    {'I', "zSlot", ""},
    {'L', "this$0", blockMapSig},
};
const ClassDesc LevelClass_blockMapSlot = {
    "com.vellor.stonewick.level.BlockMap$Slot", 0, SC_SERIALIZABLE, COUNT(slotFields), slotFields, nullptr};

// ---- Library classes ----

static const FieldDesc arrayListFields[] = {{'I', "size", ""}};
// The only declared field is the size; the elements are not fields. SC_WRITE_METHOD says that the
// class writes extra data of its own after the declared fields, and the elements are found there.
// Without the flag a reader would take the bytes after the size for the next item in the stream.
// The version number is that of Java's own class, so it can't be chosen freely.
const ClassDesc LevelClass_arrayList = {"java.util.ArrayList",
                                        (int64_t)0x7881D21D99C7619Dull,
                                        SC_SERIALIZABLE | SC_WRITE_METHOD,
                                        COUNT(arrayListFields),
                                        arrayListFields,
                                        nullptr};
// An array class has a descriptor too, but no fields: its length and elements follow in the
// stream. The name keeps the 'L' and ';' of a signature but has dots inside.
const ClassDesc LevelClass_arrayListArray = {
    "[Ljava.util.ArrayList;", (int64_t)0x788CFDDA08DF1046ull, SC_SERIALIZABLE, 0, nullptr, nullptr};

static const FieldDesc randomFields[] = {
    {'Z', "haveNextNextGaussian", ""},
    {'D', "nextNextGaussian", ""},
    {'J', "seed", ""},
};
// Java's Random also has a write method of its own, hence the same flag as for the list. The
// sorted order puts the flag haveNextNextGaussian ahead of the number it qualifies, with the seed
// last.
const ClassDesc LevelClass_random = {"java.util.Random",
                                     (int64_t)0x363296344BF00A53ull,
                                     SC_SERIALIZABLE | SC_WRITE_METHOD,
                                     COUNT(randomFields),
                                     randomFields,
                                     nullptr};

// ---- Entities ----

static const FieldDesc entityFields[] = {
    {'F', "bbHeight", ""},
    {'F', "bbWidth", ""},
    {'Z', "collision", ""},
    {'F', "fallDistance", ""},
    {'F', "footSize", ""},
    {'F', "heightOffset", ""},
    {'Z', "horizontalCollision", ""},
    {'Z', "hovered", ""},
    {'Z', "makeStepSound", ""},
    {'I', "nextStep", ""},
    {'Z', "noPhysics", ""},
    {'Z', "onGround", ""},
    {'F', "pushthrough", ""},
    {'Z', "removed", ""},
    {'Z', "slide", ""},
    {'I', "textureId", ""},
    {'F', "walkDist", ""},
    {'F', "walkDistO", ""},
    {'F', "x", ""},
    {'F', "xOld", ""},
    {'F', "xRot", ""},
    {'F', "xRotO", ""},
    {'F', "xd", ""},
    {'F', "xo", ""},
    {'F', "y", ""},
    {'F', "yOld", ""},
    {'F', "yRot", ""},
    {'F', "yRotO", ""},
    {'F', "ySlideOffset", ""},
    {'F', "yd", ""},
    {'F', "yo", ""},
    {'F', "z", ""},
    {'F', "zOld", ""},
    {'F', "zd", ""},
    {'F', "zo", ""},
    {'L', "bb", "Lcom/vellor/stonewick/phys/AABB;"},
    {'L', "blockMap", blockMapSig},
    {'L', "level", levelSig},
};
// Mobs, items, arrows and primed TNT all end their superclass chain here. Java writes the data of
// the topmost class first, so a change to these 38 fields shifts everything that follows in each
// such object.
const ClassDesc LevelClass_entity = {
    "com.vellor.stonewick.Entity", 0, SC_SERIALIZABLE, COUNT(entityFields), entityFields, nullptr};

static const FieldDesc aabbFields[] = {
    {'F', "epsilon", ""}, {'F', "x0", ""}, {'F', "x1", ""}, {'F', "y0", ""},
    {'F', "y1", ""},      {'F', "z0", ""}, {'F', "z1", ""},
};
const ClassDesc LevelClass_aabb = {
    "com.vellor.stonewick.phys.AABB", 0, SC_SERIALIZABLE, COUNT(aabbFields), aabbFields, nullptr};

static const FieldDesc mobFields[] = {
    {'I', "airSupply", ""},
    {'Z', "allowAlpha", ""},
    {'F', "animStep", ""},
    {'F', "animStepO", ""},
    {'I', "attackTime", ""},
    {'F', "bobStrength", ""},
    {'Z', "dead", ""},
    {'I', "deathScore", ""},
    {'I', "deathTime", ""},
    {'Z', "hasHair", ""},
    {'I', "health", ""},
    {'F', "hurtDir", ""},
    {'I', "hurtDuration", ""},
    {'I', "hurtTime", ""},
    {'I', "invulnerableDuration", ""},
    {'I', "invulnerableTime", ""},
    {'I', "lastHealth", ""},
    {'F', "oRun", ""},
    {'F', "oTilt", ""},
    {'F', "renderOffset", ""},
    {'F', "rot", ""},
    {'F', "rotA", ""},
    {'F', "rotOffs", ""},
    {'F', "run", ""},
    {'F', "speed", ""},
    {'I', "tickCount", ""},
    {'F', "tilt", ""},
    {'F', "timeOffs", ""},
    {'F', "yBodyRot", ""},
    {'F', "yBodyRotO", ""},
    {'L', "ai", "Lcom/vellor/stonewick/mob/ai/AI;"},
    {'L', "modelName", stringSig},
    {'L', "textureName", stringSig},
};
// The superclass link adds the Entity fields, so they must not be repeated in mobFields. A pig,
// whose own class and QuadrupedMob declare nothing, still carries 38 + 33 = 71 fields.
const ClassDesc LevelClass_mob = {
    "com.vellor.stonewick.mob.Mob", 0, SC_SERIALIZABLE, COUNT(mobFields), mobFields, &LevelClass_entity};

static const FieldDesc humanoidFields[] = {{'Z', "armor", ""}, {'Z', "helmet", ""}};
const ClassDesc LevelClass_humanoidMob = {
    "com.vellor.stonewick.mob.HumanoidMob", 0, SC_SERIALIZABLE, COUNT(humanoidFields), humanoidFields, &LevelClass_mob};
// A class without fields passes 0 and nullptr, as C++ has no empty arrays for COUNT to measure. It
// still needs its descriptor, since the stream names each class of the chain.
const ClassDesc LevelClass_zombie = {
    "com.vellor.stonewick.mob.Zombie", 0, SC_SERIALIZABLE, 0, nullptr, &LevelClass_humanoidMob};
// Skeleton derives from Zombie, so StreamValue_hasClass finds Zombie in a skeleton's chain as
// well. Telling the two apart takes the object's own class name.
const ClassDesc LevelClass_skeleton = {
    "com.vellor.stonewick.mob.Skeleton", 0, SC_SERIALIZABLE, 0, nullptr, &LevelClass_zombie};
// Creeper hangs directly below Mob, so it has no armor or helmet field; a lookup of either on a
// creeper finds nothing.
const ClassDesc LevelClass_creeper = {
    "com.vellor.stonewick.mob.Creeper", 0, SC_SERIALIZABLE, 0, nullptr, &LevelClass_mob};
const ClassDesc LevelClass_quadrupedMob = {
    "com.vellor.stonewick.mob.QuadrupedMob", 0, SC_SERIALIZABLE, 0, nullptr, &LevelClass_mob};
const ClassDesc LevelClass_pig = {"com.vellor.stonewick.mob.Pig", 0, SC_SERIALIZABLE, 0, nullptr,
                                  &LevelClass_quadrupedMob};
const ClassDesc LevelClass_spider = {"com.vellor.stonewick.mob.Spider", 0, SC_SERIALIZABLE, 0, nullptr,
                                     &LevelClass_quadrupedMob};

static const FieldDesc sheepFields[] = {
    {'F', "graze", ""}, {'F', "grazeO", ""}, {'Z', "grazing", ""}, {'I', "grazingTime", ""}, {'Z', "hasFur", ""},
};
// The five fields here come on top of the 71 from Mob and Entity, which makes 76 for a sheep.
const ClassDesc LevelClass_sheep = {
    "com.vellor.stonewick.mob.Sheep", 0, SC_SERIALIZABLE, COUNT(sheepFields), sheepFields, &LevelClass_quadrupedMob};

// userType is a 'B', a single byte in the stream, and sorts with the primitives; inventory is a
// reference and so comes last although its name sorts before score.
static const FieldDesc playerFields[] = {
    {'I', "arrows", ""}, {'F', "bob", ""},      {'F', "oBob", ""},
    {'I', "score", ""},  {'B', "userType", ""}, {'L', "inventory", "Lcom/vellor/stonewick/player/Inventory;"},
};
const ClassDesc LevelClass_player = {
    "com.vellor.stonewick.player.Player", 0, SC_SERIALIZABLE, COUNT(playerFields), playerFields, &LevelClass_mob};

// The three arrays have the class name "[I", which is what FieldLookup_array has to be given to
// read them. They are separate objects in the stream, so their lengths are not fixed by this
// table.
static const FieldDesc inventoryFields[] = {
    {'I', "selected", ""},
    {'[', "count", "[I"},
    {'[', "popTime", "[I"},
    {'[', "slots", "[I"},
};
const ClassDesc LevelClass_inventory = {
    "com.vellor.stonewick.player.Inventory", 0, SC_SERIALIZABLE, COUNT(inventoryFields), inventoryFields, nullptr};

// ---- AI ----

static const FieldDesc aiFields[] = {{'I', "defaultLookAngle", ""}};
const ClassDesc LevelClass_ai = {
    "com.vellor.stonewick.mob.ai.AI", 0, SC_SERIALIZABLE, COUNT(aiFields), aiFields, nullptr};

// mob leads back to the creature whose ai field holds this object, and level to the whole level,
// so these references close cycles as well. attackTarget is declared as Entity and may thus hold
// an object of any of its subclasses.
static const FieldDesc basicAIFields[] = {
    {'I', "attackDelay", ""},
    {'Z', "jumping", ""},
    {'I', "noActionTime", ""},
    {'F', "runSpeed", ""},
    {'F', "xxa", ""},
    {'F', "yRotA", ""},
    {'F', "yya", ""},
    {'L', "attackTarget", entitySig},
    {'L', "level", levelSig},
    {'L', "mob", "Lcom/vellor/stonewick/mob/Mob;"},
    {'L', "random", "Ljava/util/Random;"},
};
const ClassDesc LevelClass_basicAI = {
    "com.vellor.stonewick.mob.ai.BasicAI", 0, SC_SERIALIZABLE, COUNT(basicAIFields), basicAIFields, &LevelClass_ai};

static const FieldDesc basicAttackAIFields[] = {{'I', "damage", ""}};
const ClassDesc LevelClass_basicAttackAI = {"com.vellor.stonewick.mob.ai.BasicAttackAI",
                                            0,
                                            SC_SERIALIZABLE,
                                            COUNT(basicAttackAIFields),
                                            basicAttackAIFields,
                                            &LevelClass_basicAI};
const ClassDesc LevelClass_jumpAttackAI = {
    "com.vellor.stonewick.mob.ai.JumpAttackAI", 0, SC_SERIALIZABLE, 0, nullptr, &LevelClass_basicAttackAI};

static const FieldDesc playerAIFields[] = {{'L', "this$0", "Lcom/vellor/stonewick/player/Player;"}};
// The $1 in the name marks an anonymous class inside Player. It extends BasicAI directly, so
// unlike the skeleton and creeper AIs below it has no damage field.
const ClassDesc LevelClass_playerAI = {"com.vellor.stonewick.player.Player$1",
                                       0,
                                       SC_SERIALIZABLE,
                                       COUNT(playerAIFields),
                                       playerAIFields,
                                       &LevelClass_basicAI};
static const FieldDesc skeletonAIFields[] = {{'L', "this$0", "Lcom/vellor/stonewick/mob/Skeleton;"}};
// The chain runs through BasicAttackAI to BasicAI and AI, so damage and the movement fields are
// looked up in those classes; only the reference to the skeleton is declared here.
const ClassDesc LevelClass_skeletonAI = {"com.vellor.stonewick.mob.Skeleton$1",
                                         0,
                                         SC_SERIALIZABLE,
                                         COUNT(skeletonAIFields),
                                         skeletonAIFields,
                                         &LevelClass_basicAttackAI};
static const FieldDesc creeperAIFields[] = {{'L', "this$0", "Lcom/vellor/stonewick/mob/Creeper;"}};
const ClassDesc LevelClass_creeperAI = {"com.vellor.stonewick.mob.Creeper$1",
                                        0,
                                        SC_SERIALIZABLE,
                                        COUNT(creeperAIFields),
                                        creeperAIFields,
                                        &LevelClass_basicAttackAI};
static const FieldDesc sheepAIFields[] = {{'L', "this$0", "Lcom/vellor/stonewick/mob/Sheep;"}};
// The version is 1 here, where the other AI descriptors have 0. It has to equal the number paired
// with this name in LevelClasses_versions, or a file written with this descriptor would not match
// the reader's list.
const ClassDesc LevelClass_sheepAI = {
    "com.vellor.stonewick.mob.Sheep$1", 1, SC_SERIALIZABLE, COUNT(sheepAIFields), sheepAIFields, &LevelClass_basicAI};

// ---- Items, arrows, TNT ----

static const FieldDesc itemFields[] = {
    {'I', "age", ""}, {'I', "resource", ""}, {'F', "rot", ""}, {'I', "tickCount", ""},
    {'F', "xd", ""},  {'F', "yd", ""},       {'F', "zd", ""},
};
// xd, yd and zd exist in Entity too, and Java keeps both sets as separate fields. A lookup without
// a class name starts at the object's own class and finds the Item ones; reading those of Entity
// takes its class name.
const ClassDesc LevelClass_item = {
    "com.vellor.stonewick.item.Item", 0, SC_SERIALIZABLE, COUNT(itemFields), itemFields, &LevelClass_entity};

// The arrow repeats even more of Entity: the rotations and their O partners as well as the motion.
// Both copies are in the file, so removing the seven repeated rows as duplicates would break the
// layout.
static const FieldDesc arrowFields[] = {
    {'I', "damage", ""}, {'F', "gravity", ""}, {'Z', "hasHit", ""}, {'I', "stickTime", ""},    {'I', "time", ""},
    {'I', "type", ""},   {'F', "xRot", ""},    {'F', "xRotO", ""},  {'F', "xd", ""},           {'F', "yRot", ""},
    {'F', "yRotO", ""},  {'F', "yd", ""},      {'F', "zd", ""},     {'L', "owner", entitySig},
};
const ClassDesc LevelClass_arrow = {
    "com.vellor.stonewick.item.Arrow", 0, SC_SERIALIZABLE, COUNT(arrowFields), arrowFields, &LevelClass_entity};

static const FieldDesc primedTntFields[] = {
    {'Z', "defused", ""}, {'I', "life", ""}, {'F', "xd", ""}, {'F', "yd", ""}, {'F', "zd", ""},
};
// Its motion fields repeat those of Entity in the same way, so an object holds 38 + 5 = 43 fields
// in all.
const ClassDesc LevelClass_primedTnt = {"com.vellor.stonewick.item.PrimedTnt",
                                        0,
                                        SC_SERIALIZABLE,
                                        COUNT(primedTntFields),
                                        primedTntFields,
                                        &LevelClass_entity};

// Indexed by mob kind, so the order has to follow the kind values: zombie, skeleton, creeper, pig,
// spider, sheep. A kind added to the count without a row here would leave a null pointer at the
// end.
const ClassDesc* const LevelClasses_mobByKind[MOB_KIND_COUNT] = {
    &LevelClass_zombie, &LevelClass_skeleton, &LevelClass_creeper,
    &LevelClass_pig,    &LevelClass_spider,   &LevelClass_sheep,
};

// ---- What a reader accepts ----

const char* const LevelClasses_accepted[LEVEL_ACCEPTED_CLASS_COUNT] = {
    "[B",
    "[I",
    "[Ljava.util.ArrayList;",
    "java.util.ArrayList",
    "java.util.Random",
    "com.vellor.stonewick.Entity",
    "com.vellor.stonewick.item.Arrow",
    "com.vellor.stonewick.item.Item",
    "com.vellor.stonewick.level.BlockMap",
    "com.vellor.stonewick.level.BlockMap$Slot",
    "com.vellor.stonewick.level.Level",
    "com.vellor.stonewick.mob.Creeper",
    "com.vellor.stonewick.mob.Creeper$1",
    "com.vellor.stonewick.mob.HumanoidMob",
    "com.vellor.stonewick.mob.Mob",
    "com.vellor.stonewick.mob.Pig",
    "com.vellor.stonewick.mob.QuadrupedMob",
    "com.vellor.stonewick.mob.Sheep",
    "com.vellor.stonewick.mob.Sheep$1",
    "com.vellor.stonewick.mob.Skeleton",
    "com.vellor.stonewick.mob.Skeleton$1",
    "com.vellor.stonewick.mob.Spider",
    "com.vellor.stonewick.mob.Zombie",
    "com.vellor.stonewick.mob.ai.AI",
    "com.vellor.stonewick.mob.ai.BasicAI",
    "com.vellor.stonewick.mob.ai.BasicAttackAI",
    "com.vellor.stonewick.mob.ai.JumpAttackAI",
    "com.vellor.stonewick.phys.AABB",
    "com.vellor.stonewick.player.Inventory",
    "com.vellor.stonewick.player.Player",
    "com.vellor.stonewick.player.Player$1",
    "com.vellor.stonewick.item.TakeEntityAnim",
    "com.vellor.stonewick.net.NetworkPlayer",
    "com.vellor.stonewick.particle.Particle",
    "com.vellor.stonewick.particle.TerrainParticle",
    "com.vellor.stonewick.particle.WaterDropParticle",
    "com.vellor.stonewick.item.PrimedTnt",
};

// Entry i belongs to entry i of LevelClasses_versions, so a name can't be moved, added or removed
// without the same change there. Sheep$1 at index 1, for example, pairs with version 1, and Entity
// at index 6 with 0. Some accepted names, such as Player$1 and PrimedTnt, have no entry and so no
// required version.
const char* const LevelClasses_versioned[LEVEL_VERSIONED_CLASS_COUNT] = {
    "com.vellor.stonewick.item.TakeEntityAnim",
    "com.vellor.stonewick.mob.Sheep$1",
    "com.vellor.stonewick.particle.Particle",
    "com.vellor.stonewick.particle.TerrainParticle",
    "com.vellor.stonewick.particle.WaterDropParticle",
    "com.vellor.stonewick.net.NetworkPlayer",
    "com.vellor.stonewick.Entity",
    "com.vellor.stonewick.item.Arrow",
    "com.vellor.stonewick.item.Item",
    "com.vellor.stonewick.level.BlockMap",
    "com.vellor.stonewick.level.BlockMap$Slot",
    "com.vellor.stonewick.level.Level",
    "com.vellor.stonewick.mob.Creeper",
    "com.vellor.stonewick.mob.HumanoidMob",
    "com.vellor.stonewick.mob.Mob",
    "com.vellor.stonewick.mob.Pig",
    "com.vellor.stonewick.mob.QuadrupedMob",
    "com.vellor.stonewick.mob.Sheep",
    "com.vellor.stonewick.mob.Skeleton",
    "com.vellor.stonewick.mob.Spider",
    "com.vellor.stonewick.mob.Zombie",
    "com.vellor.stonewick.mob.ai.AI",
    "com.vellor.stonewick.mob.ai.BasicAI",
    "com.vellor.stonewick.mob.ai.BasicAttackAI",
    "com.vellor.stonewick.mob.ai.JumpAttackAI",
    "com.vellor.stonewick.phys.AABB",
    "com.vellor.stonewick.player.Inventory",
    "com.vellor.stonewick.player.Player",
};

// The first six entries are the ones that aren't 0; the 22 after them go with Entity through
// Player. Too few values would still compile, with zeros filled in at the end, so a forgotten
// number shows up only as a wrong version. The cast is there because the constant is written as
// unsigned while the table is signed.
const int64_t LevelClasses_versions[LEVEL_VERSIONED_CLASS_COUNT] = {
    1, 1, 1, 1, 1, (int64_t)0x0113434A687B872Aull, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
