// Wandering and attacking. Every random choice is drawn from the AI's own
// generator, so one mob's decisions never shift another's.
#include "entity/ai.h"

#include <cmath>

#include "entity/world_sim.h"
#include "platform/clock.h"
#include "world/level.h"
#include "world/level_collision.h"

// Drives a mob through one tick from its AI record. AI_tick runs the despawn check, then one
// update step that leaves its wishes in xxa, yya, yRotA and jumping, and then turns those into a
// jump, a move and pushes on neighbours. The target and the timers stay in the record between
// ticks. Adding or reordering a draw changes every later decision of that mob.
void AI_init(AI* ai, bool attacks, int32_t defaultLookAngle, float runSpeed, int32_t damage)
{
    *ai = AI{};
    ai->attacks = attacks ? 1 : 0;
    ai->defaultLookAngle = defaultLookAngle;
    ai->runSpeed = runSpeed;
    ai->damage = damage;
    Random_initFromTime(&ai->random, Platform_seedTime());
}

static float squaredDistance(const Entity* a, const Entity* b)
{
    float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

static Entity* levelPlayer(const Entity* mob)
{
    return mob->world ? &mob->world->player.e : nullptr;
}

// Keeps, drops or picks the target; false when there is nothing to chase.
static bool chooseTarget(AI* ai, Entity* mob)
{
    if (ai->attackTarget && ai->attackTarget->removed) ai->attackTarget = nullptr;
    if (ai->attackTarget) {
        // Past 32 blocks (32 squared is 1024) the target is forgotten with a chance of 1 in 100 a
        // tick. A new one is taken only within 16.
        if (squaredDistance(ai->attackTarget, mob) > 1024.0f && Random_nextInt(&ai->random, 100) == 0) {
            ai->attackTarget = nullptr;
            return false;
        }
        return true;
    }
    Entity* player = levelPlayer(mob);
    if (player && squaredDistance(player, mob) < 256.0f) {
        ai->attackTarget = player;
        return true;
    }
    return false;
}

static void aimAndStrike(AI* ai, Entity* mob)
{
    Entity* target = ai->attackTarget;
    float dx = target->x - mob->x, dy = target->y - mob->y, dz = target->z - mob->z;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // atan2 gives 0 along +x, but yaw 0 faces +z, hence the 90: a target straight along +z gives
    // 90 - 90 = 0.
    mob->yRot = (float)(std::atan2((double)dz, (double)dx) * 180.0 / M_PI) - 90.0f;
    mob->xRot = -(float)(std::atan2((double)dy, (double)d) * 180.0 / M_PI);
    if (d >= 2.0f || ai->attackDelay != 0) return;
    if (Level_clipSegment(mob->level, mob->x, mob->y, mob->z, target->x, target->y, target->z)) return;
    mob->attackTime = 5;
    ai->attackDelay = Random_nextInt(&ai->random, 20) + 10;
    float f1 = Random_nextFloat(&ai->random), f2 = Random_nextFloat(&ai->random);
    // For damage 6, draws of 0.5 and 0.25 give 0.375 * 6 + 1 = 3.25, so 3. The mean stays below 1,
    // so the result runs from 1 to 6.
    int32_t damage = (int32_t)((f1 + f2) * 0.5f * (float)ai->damage + 1.0f);
    Mob_hurt(target, mob, damage);
    ai->noActionTime = 0;
    if (ai->onAttack) ai->onAttack(ai, mob, target);
}

void BasicAI_update(AI* ai, Entity* mob)
{
    Random* r = &ai->random;
    if (Random_nextFloat(r) < 0.07f) {
        ai->xxa = (Random_nextFloat(r) - 0.5f) * ai->runSpeed;
        ai->yya = Random_nextFloat(r) * ai->runSpeed;
    }
    ai->jumping = Random_nextFloat(r) < 0.01f;
    if (Random_nextFloat(r) < 0.04f) ai->yRotA = (Random_nextFloat(r) - 0.5f) * 60.0f;
    mob->xRot = (float)ai->defaultLookAngle;
    mob->yRot += ai->yRotA;
    if (ai->attackTarget) {
        ai->yya = ai->runSpeed;
        ai->jumping = Random_nextFloat(r) < 0.04f;
    }
    // The last draw that applies decides the jump: 0.01 when wandering, 0.04 when chasing, 0.8 in
    // a liquid.
    if (Entity_isInWater(mob) || Entity_isInLava(mob)) ai->jumping = Random_nextFloat(r) < 0.8f;
    if (!ai->attacks) return;
    if (!chooseTarget(ai, mob)) return;
    aimAndStrike(ai, mob);
}

// Idle for 600 ticks and far from the player: gone with a chance of 1 in 800 a tick.
static void despawnCheck(AI* ai, Entity* mob)
{
    ai->noActionTime++;
    if (ai->noActionTime <= 600 || Random_nextInt(&ai->random, 800) != 0) return;
    Entity* player = levelPlayer(mob);
    if (!player) return;
    // A player within 32 blocks restarts the count, so the mob gets another 600 ticks.
    if (squaredDistance(player, mob) < 1024.0f) ai->noActionTime = 0;
    else Entity_remove(mob);
}

static void jump(AI* ai, Entity* mob)
{
    if (Entity_isInWater(mob) || Entity_isInLava(mob)) {
        mob->yd += 0.04f;
    } else if (mob->onGround) {
        if (ai->jumpAttack && ai->attackTarget) {
            // A leap at the target.
            mob->xd = mob->zd = 0.0f;
            Entity_moveRelative(mob, 0.0f, 1.0f, 0.6f);
            mob->yd = 0.5f;
        } else {
            mob->yd = 0.42f;
        }
    }
}

void AI_tick(AI* ai, Entity* mob)
{
    // Entity_remove only sets a flag, so the rest of the tick still runs for a mob despawned here.
    despawnCheck(ai, mob);
    if (ai->attackDelay > 0) ai->attackDelay--;
    // A dead mob gets no input but still travels below, so it keeps falling and sliding.
    if (mob->health <= 0) {
        ai->jumping = 0;
        ai->xxa = ai->yya = ai->yRotA = 0.0f;
    } else if (ai->update) {
        ai->update(ai, mob);
    } else {
        BasicAI_update(ai, mob);
    }
    if (ai->jumping) jump(ai, mob);
    ai->xxa *= 0.98f;
    ai->yya *= 0.98f;
    ai->yRotA *= 0.9f;
    Mob_travel(mob, ai->xxa, ai->yya);
    Entity_pushEntities(mob);
    if (ai->afterTick) ai->afterTick(ai, mob);
}
