// The class vocabulary of "level.dat": the descriptors the writer uses, field by
// field in the file's order, and the names and version numbers a reader accepts.
#pragma once
#include <cstdint>

#include "entity/mob.h"
#include "persist/object_stream.h"

extern const ClassDesc LevelClass_level;
extern const ClassDesc LevelClass_blockMap;
extern const ClassDesc LevelClass_blockMapSlot;
extern const ClassDesc LevelClass_arrayList;
extern const ClassDesc LevelClass_arrayListArray;
extern const ClassDesc LevelClass_random;
extern const ClassDesc LevelClass_entity;
extern const ClassDesc LevelClass_aabb;
extern const ClassDesc LevelClass_mob;
extern const ClassDesc LevelClass_humanoidMob;
extern const ClassDesc LevelClass_zombie;
extern const ClassDesc LevelClass_skeleton;
extern const ClassDesc LevelClass_creeper;
extern const ClassDesc LevelClass_quadrupedMob;
extern const ClassDesc LevelClass_pig;
extern const ClassDesc LevelClass_spider;
extern const ClassDesc LevelClass_sheep;
extern const ClassDesc LevelClass_player;
extern const ClassDesc LevelClass_inventory;
extern const ClassDesc LevelClass_ai;
extern const ClassDesc LevelClass_basicAI;
extern const ClassDesc LevelClass_basicAttackAI;
extern const ClassDesc LevelClass_jumpAttackAI;
extern const ClassDesc LevelClass_playerAI;
extern const ClassDesc LevelClass_skeletonAI;
extern const ClassDesc LevelClass_creeperAI;
extern const ClassDesc LevelClass_sheepAI;
extern const ClassDesc LevelClass_item;
extern const ClassDesc LevelClass_arrow;
extern const ClassDesc LevelClass_primedTnt;

// Class names the restore step looks for.
#define LEVEL_CLASS_LEVEL "com.vellor.stonewick.level.Level"
#define LEVEL_CLASS_ENTITY "com.vellor.stonewick.Entity"
#define LEVEL_CLASS_MOB "com.vellor.stonewick.mob.Mob"
#define LEVEL_CLASS_HUMANOID_MOB "com.vellor.stonewick.mob.HumanoidMob"
#define LEVEL_CLASS_SHEEP "com.vellor.stonewick.mob.Sheep"
#define LEVEL_CLASS_PLAYER "com.vellor.stonewick.player.Player"
#define LEVEL_CLASS_AI "com.vellor.stonewick.mob.ai.AI"
#define LEVEL_CLASS_BASIC_AI "com.vellor.stonewick.mob.ai.BasicAI"
#define LEVEL_CLASS_BASIC_ATTACK_AI "com.vellor.stonewick.mob.ai.BasicAttackAI"
#define LEVEL_CLASS_ITEM "com.vellor.stonewick.item.Item"
#define LEVEL_CLASS_ARROW "com.vellor.stonewick.item.Arrow"
#define LEVEL_CLASS_PRIMED_TNT "com.vellor.stonewick.item.PrimedTnt"
#define LEVEL_CLASS_ARRAY_LIST "java.util.ArrayList"

enum { LEVEL_ACCEPTED_CLASS_COUNT = 37, LEVEL_VERSIONED_CLASS_COUNT = 28 };

// Every class a level file may contain; any other fails the load.
extern const char* const LevelClasses_accepted[LEVEL_ACCEPTED_CLASS_COUNT];
// Classes that must carry exactly the paired serialVersionUID.
extern const char* const LevelClasses_versioned[LEVEL_VERSIONED_CLASS_COUNT];
extern const int64_t LevelClasses_versions[LEVEL_VERSIONED_CLASS_COUNT];

// The mob classes by kind (zombie, skeleton, creeper, pig, spider, sheep).
extern const ClassDesc* const LevelClasses_mobByKind[MOB_KIND_COUNT];
