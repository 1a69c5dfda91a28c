// Axis-aligned boxes: block collision boxes, entity boxes, selection boxes.
// Boxes are values; every operation writes a result box or changes one box in place.
#pragma once
#include <cstdint>

struct AABB {
    float x0, y0, z0;  // minimum corner
    float x1, y1, z1;  // maximum corner
};

// A growable list of boxes (the block boxes around a moving entity). The caller
// owns `boxes` and frees it with AABBList_free; a list can be reused.
struct AABBList {
    int32_t count;
    int32_t capacity;
    AABB* boxes;
};

void AABB_set(AABB* box, float x0, float y0, float z0, float x1, float y1, float z1);
void AABB_copy(AABB* dst, const AABB* src);
// out = box translated by (xa, ya, za); out may be box itself.
void AABB_move(AABB* out, const AABB* box, float xa, float ya, float za);
void AABB_moveInPlace(AABB* box, float xa, float ya, float za);
// out = box grown by the amounts on both sides of each axis (negative amounts shrink).
void AABB_grow(AABB* out, const AABB* box, float xa, float ya, float za);
// out = box with, per axis, the side in the direction of the amount extended by it.
void AABB_expand(AABB* out, const AABB* box, float xa, float ya, float za);
// Overlap with positive volume: touching faces do not count.
bool AABB_intersects(const AABB* a, const AABB* b);
// Overlap or touch.
bool AABB_intersectsOrTouches(const AABB* a, const AABB* b);
// How far box may move along one axis by the amount before it hits the fixed box.
float AABB_clipXCollide(const AABB* fixed, const AABB* box, float xa);
float AABB_clipYCollide(const AABB* fixed, const AABB* box, float ya);
float AABB_clipZCollide(const AABB* fixed, const AABB* box, float za);

// Empties the list; its storage is kept for reuse.
void AABBList_clear(AABBList* list);
// Appends a box, starting with room for 16 and doubling when full.
void AABBList_append(AABBList* list, const AABB* box);
void AABBList_free(AABBList* list);
