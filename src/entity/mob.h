// Mobs: the mob record with its embedded AI, and the damage rules every living
// entity (mobs, the player, remote players) shares.
#pragma once
#include <cstdint>

#include "base/random.h"
#include "entity/entity.h"

enum {
    MOB_ZOMBIE = 0,
    MOB_SKELETON = 1,
    MOB_CREEPER = 2,
    MOB_PIG = 3,
    MOB_SPIDER = 4,
    MOB_SHEEP = 5,
    MOB_KIND_COUNT = 6,
};

struct AI;
typedef void (*AIMobFn)(AI* ai, Entity* mob);
typedef void (*AIAttackFn)(AI* ai, Entity* mob, Entity* target);

// What drives a mob: wandering input, its target, and the kind's hooks.
struct AI {
    int32_t defaultLookAngle;  // pitch kept while not aiming
    uint8_t attacks;           // chases and strikes; otherwise only wanders
    float runSpeed;
    int32_t damage;
    float xxa, yya;  // sideways and forward input for Mob_travel
    float yRotA;     // yaw change per tick while wandering
    uint8_t jumping;
    int32_t attackDelay;
    int32_t noActionTime;  // despawn timer
    Random random;
    uint8_t jumpAttack;  // leaps at the target (spider)
    Entity* attackTarget;
    AIMobFn beforeRemove;  // dead for 20 ticks, just before removal
    AIMobFn afterTick;     // end of every AI tick
    AIAttackFn onAttack;   // after a strike
    AIMobFn update;        // replaces the wandering/attacking step
};

// A mob record: the common head, the kind's fields, and its own AI.
struct Mob {
    Entity e;
    int32_t mobKind;        // MOB_*
    uint8_t helmet, armor;  // zombies and skeletons
    float bobStrength;
    uint8_t hasFur, grazing;  // sheep
    int32_t grazingTime;
    float graze, grazeO;
    AI ai;
};

// One tick of what every living entity shares, after Entity_beginTick: the
// hurt and attack timers, dying and removal 20 ticks after death, air and
// lava, the AI and the kind's tick hook, the walk animation and body yaw.
void Mob_tick(Entity* mob);
// Health back up to 20, with a short protection; nothing for the dead.
void Mob_heal(Entity* mob, int32_t amount);
// The mobs' die hook: the score for the player who (or whose arrow) killed it.
void Mob_die(Entity* mob, Entity* killer);
// Damage from a fall of the given height: mobs and players only, not in
// creative mode, ceil(distance - 3) when positive.
void Mob_causeFallDamage(Entity* mob, float distance);
// A hit with the short invulnerability, knockback and the die hook.
void Mob_hurt(Entity* mob, Entity* attacker, int32_t damage);
void Mob_knockback(Entity* mob, Entity* attacker);
// A hurt mob's AI: resets the despawn timer and turns on the attacker.
void AI_onHurt(AI* ai, Entity* mob, Entity* attacker);
