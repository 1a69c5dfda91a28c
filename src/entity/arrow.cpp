// Arrows: launch, flight in small steps against blocks and entities, sticking,
// and collection by their shooter.
#include "entity/arrow.h"

#include <cmath>

#include "base/math_tables.h"
#include "base/random.h"
#include "entity/item.h"
#include "entity/mob.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "world/level.h"
#include "world/level_collision.h"

// Block boxes of the current step; reused so flight allocates nothing.
static AABBList cubes;

static const float kDegToRad = 0.017453292f;

// Pitch and yaw that point along the velocity.
static void orientFromVelocity(Entity* e)
{
    // Yaw 0 lies along +z and 90 along +x, and a climbing arrow has a positive pitch; aimAndStrike
    // gives mobs both with the opposite sign.
    e->yRot = (float)(std::atan2((double)e->xd, (double)e->zd) * 180.0 / M_PI);
    double horizontal = std::sqrt((double)e->xd * e->xd + (double)e->zd * e->zd);
    e->xRot = (float)(std::atan2((double)e->yd, horizontal) * 180.0 / M_PI);
}

void Arrow_init(Arrow* arrow, WorldSim* world, Entity* owner, float x, float y, float z, float yRot, float xRot,
                float speed)
{
    *arrow = Arrow{};
    Entity* e = &arrow->e;
    Entity_initIn(e, world);
    e->owner = owner;
    arrow->type = ARROW_PLAYER;
    arrow->damage = 3;
    // A null owner counts as a mob: 3 damage and ARROW_MOB.
    if (owner && owner->typeId == ENTITY_TYPE_PLAYER) arrow->damage = 7;
    else arrow->type = ARROW_MOB;
    Entity_setSize(e, 0.3f, 0.5f);
    e->heightOffset = 0.25f;
    e->makeStepSound = 0;
    // yRot 0 gives a = -pi, so the arrow leaves towards -z, half a turn from where a positive za
    // in Entity_moveRelative pushes. A negative xRot aims up.
    float a = -yRot * kDegToRad - (float)M_PI;
    float b = -xRot * kDegToRad;
    // Faster arrows drop less: speed 2 gives 0.5, which takes 0.5 * 0.02 = 0.01 off yd each tick.
    // The speed has to be above 0.
    arrow->gravity = 1.0f / speed;
    e->xd = Math_sin(a) * Math_cos(b) * speed;
    e->yd = Math_sin(b) * speed;
    e->zd = Math_cos(a) * Math_cos(b) * speed;
    // Starts 0.2 blocks to one side, at right angles to the horizontal heading.
    Entity_setPos(e, x - 0.2f * Math_cos(a), y, z + 0.2f * Math_sin(a));
    orientFromVelocity(e);
    // Equal previous angles keep the first frame from turning in from 0.
    e->yRotO = e->yRot;
    e->xRotO = e->xRot;
}

bool Arrow_spawn(WorldSim* world, Entity* owner, float x, float y, float z, float yRot, float xRot, float speed)
{
    if (!world || world->entities.arrowCount >= ARROW_CAPACITY) return false;
    EntityTables* t = &world->entities;
    Arrow_init(&t->arrows[t->arrowCount++], world, owner, x, y, z, yRot, xRot, speed);
    return true;
}

void Arrow_startTake(Arrow* arrow, Entity* taker)
{
    arrow->taken = 1;
    arrow->takeTime = 0;
    arrow->takeStart[0] = arrow->e.x;
    arrow->takeStart[1] = arrow->e.y;
    arrow->takeStart[2] = arrow->e.z;
    arrow->taker = taker;
}

static bool hits(const Entity* e, const AABB* box)
{
    return !e->removed && e->inBlockMap && AABB_intersects(&e->bb, box);
}

Entity* Entity_findArrowHit(WorldSim* world, const AABB* box, const Entity* owner, int32_t time)
{
    if (!world) return nullptr;
    EntityTables* t = &world->entities;
    for (int32_t i = 0; i < t->mobCount; i++) {
        Entity* m = &t->mobs[i].e;
        if (hits(m, box) && (m != owner || time > 5)) return m;
    }
    for (int32_t i = 0; i < t->networkPlayerCount; i++) {
        Entity* n = t->networkPlayers[i];
        if (n && hits(n, box)) return n;
    }
    Entity* player = &world->player.e;
    if (AABB_intersects(&player->bb, box) && !(player == owner && time < 6)) return player;
    return nullptr;
}

void Arrow_tick(Arrow* arrow)
{
    Entity* e = &arrow->e;
    if (arrow->taken) {
        if (TakeEntityAnim_step(e, &arrow->takeTime, arrow->takeStart, arrow->taker)) Entity_remove(e);
        return;
    }
    arrow->time += 1;
    e->xRotO = e->xRot;
    e->yRotO = e->yRot;
    e->xo = e->x;
    e->yo = e->y;
    e->zo = e->z;
    if (arrow->hasHit) {
        arrow->stickTime += 1;
        if (arrow->type == ARROW_PLAYER) {
            // A player's arrow stays for 299 ticks, then goes with a chance of 1 in 100 a tick. A
            // mob's arrow goes on its 20th.
            if (arrow->stickTime > 299 && Math_random() < 0.01) Entity_remove(e);
        } else if (arrow->stickTime > 19) {
            Entity_remove(e);
        }
        return;
    }

    e->xd *= 0.998f;
    e->yd = e->yd * 0.998f - arrow->gravity * 0.02f;
    e->zd *= 0.998f;
    float speed = Math_sqrt(e->xd * e->xd + e->yd * e->yd + e->zd * e->zd);
    // Steps stay at about 0.2 blocks or less, so a fast arrow cannot skip over a thin target:
    // speed 1.1 gives 1.1 / 0.2 + 1 = 6.5, so 6 steps of about 0.18. The added 1 keeps n from
    // being 0 for an arrow at rest.
    int n = Math_toIntSaturating(speed / 0.2f + 1.0f);
    float sx = e->xd / (float)n, sy = e->yd / (float)n, sz = e->zd / (float)n;
    // The head's collision flag marks the arrow as having met a block.
    for (int i = 0; i < n && !e->collision; i++) {
        AABB box;
        AABB_expand(&box, &e->bb, sx, sy, sz);
        Level_getCubes(e->level, &box, &cubes);
        if (cubes.count > 0) e->collision = 1;
        // Looked for even when the same step met a block, so an entity in front of a wall is still
        // struck.
        Entity* target = Entity_findArrowHit(e->world, &box, e->owner, arrow->time);
        if (target) {
            Mob_hurt(target, e, arrow->damage);
            Entity_remove(e);
            return;
        }
        // Leaves before the move, so the arrow sticks just short of the block, by less than one
        // step.
        if (e->collision) break;
        AABB_moveInPlace(&e->bb, sx, sy, sz);
        e->x += sx;
        e->y += sy;
        e->z += sz;
    }
    if (e->collision) {
        arrow->hasHit = 1;
        e->xd = e->yd = e->zd = 0.0f;
        return;
    }
    orientFromVelocity(e);
    // Moves the previous angles by whole turns so that interpolation takes the short way: from 179
    // to -179 the old yaw becomes -179 + wrap(358) = -179 - 2 = -181.
    e->xRotO = e->xRot + Math_wrapDegrees(e->xRotO - e->xRot);
    e->yRotO = e->yRot + Math_wrapDegrees(e->yRotO - e->yRot);
}

void Player_pickUpArrows(Player* player)
{
    if (!player->e.world) return;
    EntityTables* t = &player->e.world->entities;
    AABB box;
    // The reach grows by 1 block sideways only; vertically the arrow has to overlap the player's
    // own box.
    AABB_grow(&box, &player->e.bb, 1.0f, 0.0f, 1.0f);
    // The count is tested before each pickup, so 98 still takes one more and the total from here
    // ends at 99.
    for (int32_t i = 0; i < t->arrowCount && player->arrows <= 98; i++) {
        Arrow* a = &t->arrows[i];
        // An arrow being taken stays in the table while its animation runs; skipping it keeps it
        // from being counted twice.
        if (a->e.removed || !a->e.inBlockMap || a->taken || !a->hasHit || a->e.owner != &player->e) continue;
        if (!AABB_intersects(&a->e.bb, &box)) continue;
        Arrow_startTake(a, &player->e);
        player->arrows += 1;
    }
}
