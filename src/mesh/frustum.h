// The six clip planes of the current view, for culling chunks and entities.
#pragma once
#include "world/aabb.h"

// Planes in order right, left, bottom, top, far, near; a point is inside a
// plane when a*x + b*y + c*z + d > 0.
struct Frustum {
    float planes[6][4];
};

// The planes of proj x mv, both column-major as OpenGL keeps them.
void Frustum_fromMatrices(Frustum* f, const float proj[16], const float mv[16]);
// False only when all eight corners are outside one plane (conservative).
bool Frustum_cubeInFrustum(const Frustum* f, float x0, float y0, float z0, float x1, float y1, float z1);
// True only when all eight corners are inside all six planes.
bool Frustum_cubeFullyInFrustum(const Frustum* f, float x0, float y0, float z0, float x1, float y1, float z1);
bool Frustum_isVisible(const Frustum* f, const AABB* box);
