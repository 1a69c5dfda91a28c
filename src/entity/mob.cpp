// The damage rules of living entities: falls, hits, knockback, and the AI's
// reaction to being hurt.
#include "entity/mob.h"

#include <cmath>

#include "base/math_tables.h"
#include "world/level.h"

void Mob_causeFallDamage(Entity* mob, float distance)
{
    if (!mob->isMob || mob->level->creativeMode) return;
    int32_t d = Math_toIntSaturating(std::ceil(distance - 3.0f));
    if (d > 0) Mob_hurt(mob, nullptr, d);
}

void AI_onHurt(AI* ai, Entity* mob, Entity* attacker)
{
    ai->noActionTime = 0;
    if (!ai->attacks || !attacker) return;
    Entity* a = attacker->owner ? attacker->owner : attacker;
    if (a->typeId != mob->typeId) ai->attackTarget = a;
}

void Mob_hurt(Entity* mob, Entity* attacker, int32_t damage)
{
    if (mob->hurtHook && mob->hurtHook(mob, attacker, damage)) return;
    if (!mob->isMob || mob->level->creativeMode || mob->health <= 0) return;
    if (mob->ai) AI_onHurt(mob->ai, mob, attacker);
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
    if (d > 0.0001f) {
        mob->xd += dx / d * 0.4f;
        mob->zd += dz / d * 0.4f;
    }
    mob->yd += 0.4f;
    if (mob->yd > 0.4f) mob->yd = 0.4f;
}
