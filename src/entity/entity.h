// The common head of every moving thing (player, mobs, remote players, arrows,
// dropped items, primed TNT) and the physics they share: collision against
// block boxes with step-up, liquids, gravity and friction, step sounds,
// pushing, and the block-map cell bookkeeping.
#pragma once
#include <cstdint>

#include "world/aabb.h"

struct Level;
struct AI;
struct Entity;
struct WorldSim;

// Kind hooks of mobs and the player; null for other kinds.
typedef void (*EntityDieFn)(Entity* entity, Entity* killer);                     // health first drops to <= 0
typedef void (*EntityTickFn)(Entity* entity);                                    // once per tick, after the AI
typedef bool (*EntityHurtFn)(Entity* entity, Entity* attacker, int32_t damage);  // true cancels the damage

enum { ENTITY_TYPE_PLAIN = -2, ENTITY_TYPE_PLAYER = -1 };

// Fields in level-file order. The mob fields (health .. animStepO) are live
// only when isMob is set; fallDistance serves every entity.
struct Entity {
    Level* level;
    // The world the entity lives in, whose tables, player, particles and sounds
    // it meets; null for one alone on a level (a particle, a drawing's model).
    WorldSim* world;
    float x, y, z;     // y is the eye height for mobs and players
    float xo, yo, zo;  // position at the start of the tick
    float xd, yd, zd;  // velocity, blocks per tick
    float xRot, yRot;  // pitch and yaw, degrees
    float xRotO, yRotO;
    AABB bb;
    float bbWidth, bbHeight;
    uint8_t onGround;
    uint8_t horizontalCollision;
    float heightOffset;  // bottom of the box to y after a move
    uint8_t removed;
    float walkDist, walkDistO;
    int32_t nextStep;  // walkDist at which the next step sound plays
    uint8_t makeStepSound;
    uint8_t isMob;

    // Mob fields.
    int32_t health;
    int32_t lastHealth;
    int32_t invulnerableTime;
    int32_t hurtTime;
    int32_t hurtDuration;
    float hurtDir;
    int32_t deathTime;
    int32_t attackTime;
    int32_t airSupply;
    float yBodyRot, yBodyRotO;
    uint8_t dead;
    int32_t tickCount;
    float run, oRun;
    float renderOffset;
    float timeOffs, rot, rotA;
    float animStep, animStepO;

    float fallDistance;
    uint8_t collision;   // the last move was clipped on some axis
    float footSize;      // highest step-up
    float ySlideOffset;  // visual drop after a step-up
    uint8_t noPhysics;
    uint8_t hasOldPos;
    uint8_t inBlockMap;
    float xOld, yOld, zOld;  // where the entity was last registered in the block map
    float pushthrough;       // 0..1, how much less others push this one

    EntityDieFn dieHook;
    EntityTickFn tickHook;
    EntityHurtFn hurtHook;
    AI* ai;          // a mob's own AI record, else null
    Entity* owner;   // an arrow's shooter
    int32_t typeId;  // ENTITY_TYPE_*, or the mob kind 0..5
};

// A new entity alone on the level: no table, player, particle or sound reaches it.
void Entity_init(Entity* e, Level* level);
// A new entity of the world, on its level.
void Entity_initIn(Entity* e, WorldSim* world);
// The box follows only at the next Entity_setPos.
void Entity_setSize(Entity* e, float width, float height);
void Entity_setPos(Entity* e, float x, float y, float z);
// Places the entity at the level's spawn, raised until its box is free.
void Entity_resetPos(Entity* e);
void Entity_beginTick(Entity* e);
// Mouse look: deltas to pitch and yaw, not interpolated.
void Entity_turn(Entity* e, float dx, float dy);
void Entity_move(Entity* e, float xa, float ya, float za);
// Adds input (xa sideways, za forward-negative) turned by the yaw to the velocity.
void Entity_moveRelative(Entity* e, float xa, float za, float speed);
// One tick of self-propelled movement with liquids, gravity and friction.
void Mob_travel(Entity* e, float xa, float za);
bool Entity_isFree(const Entity* e, float xa, float ya, float za);
bool Entity_isInWater(const Entity* e);
bool Entity_isInLava(const Entity* e);
bool Entity_isUnderWater(const Entity* e);
bool Entity_isLit(const Entity* e);
float Entity_getBrightness(const Entity* e);
void Entity_remove(Entity* e);
// Pushes a and b apart horizontally.
void Entity_push(Entity* a, Entity* b);
// Pushes against every overlapping listed mob, remote player and the player.
void Entity_pushEntities(Entity* e);
bool Entity_shouldRender(const Entity* e, float camX, float camY, float camZ);

// Block map: cells of 16 blocks; an entity is listed in the cell of the
// position it was last registered at.
void Entity_registerOldPos(Entity* e);
void Entity_updateBlockMapCell(Entity* e);
void Entity_getBlockMapCell(const Entity* e, int32_t* cx, int32_t* cy, int32_t* cz);
