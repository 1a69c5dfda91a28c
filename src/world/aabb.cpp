// Axis-aligned box operations and the growable box list.
#include "world/aabb.h"

#include <cstdio>
#include <cstdlib>

// Does the box arithmetic behind movement and collision, and keeps a reusable array of boxes. A
// mover can widen its box along its path with AABB_expand, gather the boxes there in a list, then
// pass the movement through the clip function of each axis. Each clip result can be fed into the
// next call, since clipping only ever shortens the amount. The corners are stored as given, so the
// caller must pass the minimum first.
void AABB_set(AABB* box, float x0, float y0, float z0, float x1, float y1, float z1)
{
    box->x0 = x0;
    box->y0 = y0;
    box->z0 = z0;
    box->x1 = x1;
    box->y1 = y1;
    box->z1 = z1;
}

void AABB_copy(AABB* dst, const AABB* src)
{
    *dst = *src;
}

void AABB_move(AABB* out, const AABB* box, float xa, float ya, float za)
{
    // The result is built in a local before it is stored, so out may alias box; AABB_moveInPlace
    // depends on this.
    AABB r = {box->x0 + xa, box->y0 + ya, box->z0 + za, box->x1 + xa, box->y1 + ya, box->z1 + za};
    *out = r;
}

void AABB_moveInPlace(AABB* box, float xa, float ya, float za)
{
    AABB_move(box, box, xa, ya, za);
}

void AABB_grow(AABB* out, const AABB* box, float xa, float ya, float za)
{
    AABB r = {box->x0 - xa, box->y0 - ya, box->z0 - za, box->x1 + xa, box->y1 + ya, box->z1 + za};
    *out = r;
}

void AABB_expand(AABB* out, const AABB* box, float xa, float ya, float za)
{
    AABB r = *box;
    // Just the leading side moves, so the result covers both the start and the end of the motion:
    // 0..1 with -0.5 becomes -0.5..1. A zero amount changes neither side.
    if (xa < 0.0f) r.x0 += xa;
    if (xa > 0.0f) r.x1 += xa;
    if (ya < 0.0f) r.y0 += ya;
    if (ya > 0.0f) r.y1 += ya;
    if (za < 0.0f) r.z0 += za;
    if (za > 0.0f) r.z1 += za;
    *out = r;
}

bool AABB_intersects(const AABB* a, const AABB* b)
{
    // Strict comparisons keep neighbours apart: 0..1 and 1..2 on one axis do not intersect, while
    // AABB_intersectsOrTouches accepts them.
    return a->x0 < b->x1 && b->x0 < a->x1 && a->y0 < b->y1 && b->y0 < a->y1 && a->z0 < b->z1 && b->z0 < a->z1;
}

bool AABB_intersectsOrTouches(const AABB* a, const AABB* b)
{
    if (a->x0 > b->x1 || b->x0 > a->x1) return false;
    if (a->y0 > b->y1 || b->y0 > a->y1) return false;
    if (a->z0 > b->z1 || b->z0 > a->z1) return false;
    return true;
}

float AABB_clipXCollide(const AABB* fixed, const AABB* box, float xa)
{
    // Without overlap on both other axes the fixed box is not in the way. Touching counts as no
    // overlap, so a box resting on a floor can slide along it.
    if (fixed->y0 >= box->y1 || box->y0 >= fixed->y1) return xa;
    if (fixed->z0 >= box->z1 || box->z0 >= fixed->z1) return xa;
    // With box->x1 at 1, fixed->x0 at 1.25 and xa 0.5, the gap of 0.25 replaces xa. Boxes that
    // already overlap on X match neither branch, so xa stays whole and they can move apart.
    if (xa > 0.0f && box->x1 <= fixed->x0) {
        float gap = fixed->x0 - box->x1;
        if (gap < xa) xa = gap;
    } else if (xa < 0.0f && box->x0 >= fixed->x1) {
        // Moving the negative way the gap is zero or negative, so the shorter move is the greater
        // number: a gap of -0.25 replaces -0.5.
        float gap = fixed->x1 - box->x0;
        if (gap > xa) xa = gap;
    }
    return xa;
}

float AABB_clipYCollide(const AABB* fixed, const AABB* box, float ya)
{
    if (fixed->x0 >= box->x1 || box->x0 >= fixed->x1) return ya;
    if (fixed->z0 >= box->z1 || box->z0 >= fixed->z1) return ya;
    if (ya > 0.0f && box->y1 <= fixed->y0) {
        float gap = fixed->y0 - box->y1;
        if (gap < ya) ya = gap;
    } else if (ya < 0.0f && box->y0 >= fixed->y1) {
        float gap = fixed->y1 - box->y0;
        if (gap > ya) ya = gap;
    }
    return ya;
}

float AABB_clipZCollide(const AABB* fixed, const AABB* box, float za)
{
    if (fixed->x0 >= box->x1 || box->x0 >= fixed->x1) return za;
    if (fixed->y0 >= box->y1 || box->y0 >= fixed->y1) return za;
    if (za > 0.0f && box->z1 <= fixed->z0) {
        float gap = fixed->z0 - box->z1;
        if (gap < za) za = gap;
    } else if (za < 0.0f && box->z0 >= fixed->z1) {
        float gap = fixed->z1 - box->z0;
        if (gap > za) za = gap;
    }
    return za;
}

void AABBList_clear(AABBList* list)
{
    list->count = 0;
}

void AABBList_append(AABBList* list, const AABB* box)
{
    if (list->count >= list->capacity) {
        // A list must start zeroed: capacity 0 leads to 16, and realloc of a null pointer
        // allocates afresh.
        int32_t capacity = list->capacity > 0 ? list->capacity * 2 : 16;
        AABB* boxes = nullptr;
        // Refusing to grow from 2^29 keeps the doubled count within int32_t; boxes then stays null
        // and the program exits as if memory had run out.
        if (list->capacity < (1 << 29)) boxes = (AABB*)realloc(list->boxes, (size_t)capacity * sizeof(AABB));
        if (!boxes) {
            fputs("Out of memory for collision boxes\n", stderr);
            exit(1);
        }
        list->boxes = boxes;
        list->capacity = capacity;
    }
    // The source is read after a possible realloc, so box must not point into this list's own
    // storage.
    list->boxes[list->count++] = *box;
}

void AABBList_free(AABBList* list)
{
    free(list->boxes);
    // Back in the zeroed state, the list can be appended to or freed again.
    list->boxes = nullptr;
    list->count = 0;
    list->capacity = 0;
}
