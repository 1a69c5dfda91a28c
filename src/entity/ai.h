// The mobs' AI: wandering, chasing and striking the player, jumping, and the
// despawn timer. A kind changes it only through the hooks of its AI record.
#pragma once
#include <cstdint>

#include "entity/mob.h"

// Inputs, timers, the target and every hook cleared; the generator seeded
// from the clock.
void AI_init(AI* ai, bool attacks, int32_t defaultLookAngle, float runSpeed, int32_t damage);
// One tick of the mob's AI (from Mob_tick): despawning, the update step, the
// jump, the movement and the afterTick hook.
void AI_tick(AI* ai, Entity* mob);
// Wandering input, and for an attacking AI choosing, aiming at and striking
// its target.
void BasicAI_update(AI* ai, Entity* mob);
