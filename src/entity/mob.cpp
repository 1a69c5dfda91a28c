// The damage rules of living entities: falls, hits, knockback, and the AI's
// reaction to being hurt.
#include "entity/mob.h"

#include <cmath>

#include "base/math_tables.h"
#include "entity/ai.h"
#include "entity/item.h"
#include "entity/mob_kinds.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "world/level.h"

// Turns blows, falls, drowning and lava into lost health, and carries a mob from its last hit to
// its removal. Damage meets in Mob_hurt, where the hurt hook may refuse it, the AI may pick a
// target, and health, knockback and the die hook follow. Mob_tick counts the hurt timers down and,
// once health is gone, counts up to the removal. A null attacker stands for the surroundings: no
// knockback and no score.
void Mob_causeFallDamage(Entity* mob, float distance)
{
    if (!mob->isMob || mob->level->creativeMode) return;
    // Three blocks are free and a started block counts whole: 3.0 gives 0, 3.2 gives 1, 5.5 gives
    // 3.
    int32_t d = Math_toIntSaturating(std::ceil(distance - 3.0f));
    if (d > 0) Mob_hurt(mob, nullptr, d);
}

void AI_onHurt(AI* ai, Entity* mob, Entity* attacker)
{
    ai->noActionTime = 0;
    if (!ai->attacks || !attacker) return;
    // An arrow's owner becomes the target, not the arrow; a hit from the mob's own kind leaves the
    // target as it was.
    Entity* a = attacker->owner ? attacker->owner : attacker;
    if (a->typeId != mob->typeId) ai->attackTarget = a;
}

void Mob_hurt(Entity* mob, Entity* attacker, int32_t damage)
{
    if (mob->hurtHook && mob->hurtHook(mob, attacker, damage)) return;
    if (!mob->isMob || mob->level->creativeMode || mob->health <= 0) return;
    // Comes before the protection test, so even a hit that costs no health resets the timer and
    // can turn the AI.
    if (mob->ai) AI_onHurt(mob->ai, mob, attacker);
    // The timer starts at 20, so this covers the first ten ticks after a hit. Damage is measured
    // from the health before that hit: 20 less 4 leaves 16, then a 3 changes nothing (17), while a
    // 6 brings it to 14, not 10. The timers are not restarted.
    if (mob->invulnerableTime > 10) {
        // Only a stronger hit than the one that started the protection counts.
        if (mob->lastHealth - damage >= mob->health) return;
        mob->health = mob->lastHealth - damage;
        mob->hurtDir = 0.0f;
    } else {
        mob->lastHealth = mob->health;
        mob->invulnerableTime = 20;
        mob->hurtTime = 10;
        mob->hurtDuration = 10;
        mob->health -= damage;
        mob->hurtDir = 0.0f;
    }
    if (attacker) {
        mob->hurtDir =
            (float)(std::atan2((double)(attacker->z - mob->z), (double)(attacker->x - mob->x)) * 180.0 / M_PI) -
            mob->yRot;
        Mob_knockback(mob, attacker);
    } else {
        mob->hurtDir = (float)((int32_t)(Math_random() * 2.0) * 180);
    }
    if (mob->health <= 0 && !mob->dead) {
        mob->dead = 1;
        if (mob->dieHook) mob->dieHook(mob, attacker);
    }
}

void Mob_knockback(Entity* mob, Entity* attacker)
{
    float dx = mob->x - attacker->x;
    float dz = mob->z - attacker->z;
    float d = std::sqrt(dx * dx + dz * dz);
    mob->xd /= 2.0f;
    mob->yd /= 2.0f;
    mob->zd /= 2.0f;
    // An attacker on the same spot gives no direction to divide by; the mob is then only lifted.
    if (d > 0.0001f) {
        mob->xd += dx / d * 0.4f;
        mob->zd += dz / d * 0.4f;
    }
    mob->yd += 0.4f;
    if (mob->yd > 0.4f) mob->yd = 0.4f;
}

void Mob_heal(Entity* mob, int32_t amount)
{
    if (mob->health <= 0) return;
    mob->invulnerableTime = 10;
    mob->health = mob->health + amount < 20 ? mob->health + amount : 20;
}

void Mob_die(Entity* mob, Entity* killer)
{
    const MobKind* kind = MobKind_get(mob->typeId);
    if (!kind) return;
    Entity* k = killer && killer->owner ? killer->owner : killer;
    if (k && k->typeId == ENTITY_TYPE_PLAYER) Player_addScore((Player*)k, kind->score);
    if (kind->dropBlock > 0) {
        // Two draws below 1, plus 1, make one or two drops: a sum of 0.7 gives 1, a sum of 1.4
        // gives 2.
        int n = (int)(Math_random() + Math_random() + 1.0);
        for (int i = 0; i < n; i++) Item_spawn(mob->world, mob->x, mob->y, mob->z, kind->dropBlock);
    }
}

// Walking amount, body yaw and walk-cycle phase from this tick's movement.
static void animateWalk(Entity* mob)
{
    float dx = mob->x - mob->xo, dz = mob->z - mob->zo;
    float d = std::sqrt(dx * dx + dz * dz);
    mob->oRun = mob->run;
    float targetYaw = mob->yBodyRot, speed = 0.0f, runTarget = 0.0f;
    if (d > 0.05f) {
        targetYaw = (float)std::atan2((double)dz, (double)dx) * 180.0f / (float)M_PI - 90.0f;
        speed = 3.0f * d;
        runTarget = 1.0f;
    }
    mob->run += ((mob->onGround ? runTarget : 0.0f) - mob->run) * 0.3f;

    float body = mob->yBodyRot + Math_wrapDegrees(targetYaw - mob->yBodyRot) * 0.1f;
    float head = Math_wrapDegrees(mob->yRot - body);
    if (head < -90.0f || head >= 90.0f) speed = -speed;  // walking backwards
    float h = head < -75.0f ? -75.0f : (head > 75.0f ? 75.0f : head);
    // The body closes a tenth of its angle to the head and is never left more than 67.5 degrees
    // behind: 40 becomes 36, and 100 is held at 75 first.
    mob->yBodyRot = mob->yRot - h + h * 0.1f;

    // Interpolation never spins the long way round.
    mob->yRotO = Math_nearAngle(mob->yRotO, mob->yRot);
    mob->yBodyRotO = Math_nearAngle(mob->yBodyRotO, mob->yBodyRot);
    mob->xRotO = Math_nearAngle(mob->xRotO, mob->xRot);
    mob->animStep += speed;
}

void Mob_tick(Entity* mob)
{
    if (!mob->isMob) return;
    if (mob->attackTime > 0) mob->attackTime--;
    if (mob->hurtTime > 0) mob->hurtTime--;
    if (mob->invulnerableTime > 0) mob->invulnerableTime--;

    // Dying: lying for 20 ticks, then gone (the local player stays).
    if (mob->health <= 0) {
        mob->deathTime++;
        if (mob->deathTime > 20) {
            if (mob->ai && mob->ai->beforeRemove) mob->ai->beforeRemove(mob->ai, mob);
            if (mob->typeId != ENTITY_TYPE_PLAYER) Entity_remove(mob);
        }
    }

    // Air runs out under water, then drowning costs 2 a tick.
    if (Entity_isUnderWater(mob)) {
        // With the air gone this hits every tick, but Mob_hurt ignores an equal hit inside its
        // window, so 2 health go about every ten ticks.
        if (mob->airSupply > 0) mob->airSupply--;
        else Mob_hurt(mob, nullptr, 2);
    } else {
        mob->airSupply = 300;
    }
    if (Entity_isInWater(mob)) mob->fallDistance = 0.0f;
    if (Entity_isInLava(mob)) Mob_hurt(mob, nullptr, 10);

    mob->animStepO = mob->animStep;
    mob->yBodyRotO = mob->yBodyRot;
    mob->tickCount++;

    if (mob->ai) AI_tick(mob->ai, mob);
    if (mob->tickHook) mob->tickHook(mob);

    // Comes last because it measures the distance from xo and zo, which the AI and the hook may
    // still change.
    animateWalk(mob);
}
