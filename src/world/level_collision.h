// The level against boxes and rays: the block collision boxes around a box,
// and the walk of a ray through the block grid to the first block it hits.
#pragma once
#include <cstdint>

#include "world/aabb.h"

struct Level;

// The block hit by Level_clip: its position, the face entered and the point hit.
struct ClipHit {
    int32_t x, y, z;
    int32_t face;
    float hitX, hitY, hitZ;
};

// Fills out (emptied first, storage reused) with the collision boxes that touch
// box. The level is walled in on the four sides and underneath; the sky is open.
void Level_getCubes(const Level* level, const AABB* box, AABBList* out);
// The first block hit on the segment from start to end, skipping the start
// block and liquids, over at most 21 blocks. out may be null.
bool Level_clip(const Level* level, float startX, float startY, float startZ, float endX, float endY, float endZ,
                ClipHit* out);
// Whether a block stands on the segment between the two points (line of sight).
bool Level_clipSegment(const Level* level, float x0, float y0, float z0, float x1, float y1, float z1);
