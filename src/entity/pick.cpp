// The pick under the crosshair: the block the view segment clips first, and
// the nearest mob, remote player or primed TNT it passes through before that.
#include "entity/pick.h"

#include <initializer_list>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "entity/world_sim.h"
#include "world/level.h"
#include "world/level_collision.h"

// Finds what the player looks at by building a view segment from an interpolated eye position and
// angles. The level is clipped first, and a block hit shortens the segment, so entities behind
// that block are out of reach. Mobs, network players and primed TNT are then tested in turn,
// sharing one running best distance and one picked pointer. A picked entity wins over the block.
static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

// The nearest point where the segment enters the box, as a parameter 0..1 of
// the segment; false when it misses.
static bool clipSegment(const AABB* box, const float start[3], const float end[3], float* bestT)
{
    const float lo[3] = {box->x0, box->y0, box->z0};
    const float hi[3] = {box->x1, box->y1, box->z1};
    bool found = false;
    float nearest = 0.0f;
    for (int axis = 0; axis < 3; axis++) {
        float d = end[axis] - start[axis];
        // An axis along which the segment barely moves is skipped, since dividing by a d near zero
        // would give a meaningless t.
        if (d * d < 1.0e-7f) continue;
        for (float plane : {lo[axis], hi[axis]}) {
            // From 0 to 4 on an axis, a box spanning 1 to 2 gives t = 0.25 and 0.5; the smaller is
            // kept if the other two coordinates lie within the box there.
            float t = (plane - start[axis]) / d;
            if (t < 0.0f || t > 1.0f) continue;
            bool inside = true;
            for (int other = 0; other < 3 && inside; other++) {
                if (other == axis) continue;
                float v = start[other] + (end[other] - start[other]) * t;
                inside = v >= lo[other] && v <= hi[other];
            }
            if (inside && (!found || t < nearest)) {
                nearest = t;
                found = true;
            }
        }
    }
    *bestT = nearest;
    return found;
}

bool Pick_entity(Entity* e, const AABB* searchBox, const float rayStart[3], const float rayEnd[3], float* bestDistance,
                 Entity** picked)
{
    // Cheap rejections come first; the search box test uses the box before it is grown.
    if (e->removed || !e->inBlockMap || !AABB_intersects(&e->bb, searchBox)) return false;
    AABB grown;
    AABB_grow(&grown, &e->bb, 0.1f, 0.1f, 0.1f);
    float t = 0.0f;
    if (!clipSegment(&grown, rayStart, rayEnd, &t)) return false;
    // t is a fraction of the segment, so it is scaled back to a length in blocks that compares
    // across entities.
    float dx = (rayEnd[0] - rayStart[0]) * t, dy = (rayEnd[1] - rayStart[1]) * t, dz = (rayEnd[2] - rayStart[2]) * t;
    float distance = Math_sqrt(dx * dx + dy * dy + dz * dz);
    // A best of exactly 0 stands for "nothing yet": it never blocks a later candidate.
    if (distance < *bestDistance || *bestDistance == 0.0f) {
        *picked = e;
        *bestDistance = distance;
        return true;
    }
    return false;
}

bool Pick_underCrosshair(WorldSim* world, const Entity* p, float pt, HitResult* hit, Entity** picked)
{
    const Level* level = &world->level;
    EntityTables* t = &world->entities;
    float eye[3] = {lerp(p->xo, p->x, pt), lerp(p->yo, p->y, pt), lerp(p->zo, p->z, pt)};
    float yaw = lerp(p->yRotO, p->yRot, pt), pitch = lerp(p->xRotO, p->xRot, pt);
    // Angles are in degrees. Yaw 0 with pitch 0 gives the direction (0, 0, -1), and pitch 90 looks
    // straight down.
    float a = -yaw * 0.017453292f - 3.1415927f;
    float b = -pitch * 0.017453292f;
    float dir[3] = {Math_sin(a) * Math_cos(b), Math_sin(b), Math_cos(a) * Math_cos(b)};
    const float reach = (float)PICK_REACH;
    float end[3] = {eye[0] + dir[0] * reach, eye[1] + dir[1] * reach, eye[2] + dir[2] * reach};
    ClipHit clip;
    bool blockHit = Level_clip(level, eye[0], eye[1], eye[2], end[0], end[1], end[2], &clip);

    // The entity search reaches as far as the block that was hit.
    float reachUsed = reach;
    if (blockHit) {
        float hx = clip.hitX - eye[0], hy = clip.hitY - eye[1], hz = clip.hitZ - eye[2];
        reachUsed = Math_sqrt(hx * hx + hy * hy + hz * hz);
    }
    float v[3] = {dir[0] * reachUsed, dir[1] * reachUsed, dir[2] * reachUsed};
    float segEnd[3] = {eye[0] + v[0], eye[1] + v[1], eye[2] + v[2]};
    AABB search;
    // The player's box stretched along the view covers the region the segment crosses.
    AABB_expand(&search, &p->bb, v[0], v[1], v[2]);
    *picked = nullptr;
    float best = 0.0f;
    for (int i = 0; i < t->mobCount; i++) Pick_entity(&t->mobs[i].e, &search, eye, segEnd, &best, picked);
    for (int i = 0; i < t->networkPlayerCount; i++)
        Pick_entity(t->networkPlayers[i], &search, eye, segEnd, &best, picked);
    for (int i = 0; i < t->primedTntCount; i++) Pick_entity(&t->primedTnt[i].e, &search, eye, segEnd, &best, picked);

    // hit is written only on success; picked is reset to null on each call.
    if (*picked) {
        HitResult_setEntity(hit);
        return true;
    }
    if (blockHit) {
        HitResult_setBlock(hit, clip.x, clip.y, clip.z, clip.face);
        return true;
    }
    return false;
}
