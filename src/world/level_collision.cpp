// Block collision boxes around a box, and the ray walk through the block grid.
#include "world/level_collision.h"

#include <cmath>

#include "world/block.h"
#include "world/level.h"

// Float to int as a cast would, but saturating (no overflow on huge or NaN values).
static int64_t truncSat(float v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483648LL;
    return (int64_t)v;
}

// The first cell of a box side: truncation, one lower for negative values
// (equal to floor except at negative whole numbers, where it is one lower).
static int64_t startCell(float v)
{
    int64_t t = truncSat(v);
    return v < 0.0f ? t - 1 : t;
}

static int32_t floorSat(float v)
{
    return (int32_t)truncSat(std::floor(v));
}

void Level_getCubes(const Level* level, const AABB* box, AABBList* out)
{
    AABBList_clear(out);
    int64_t xs = startCell(box->x0), xe = truncSat(box->x1);
    int64_t ys = startCell(box->y0), ye = truncSat(box->y1);
    int64_t zs = startCell(box->z0), ze = truncSat(box->z1);
    for (int64_t x = xs; x <= xe; x++) {
        for (int64_t y = ys; y <= ye; y++) {
            for (int64_t z = zs; z <= ze; z++) {
                AABB cube;
                bool outside = x < 0 || y < 0 || z < 0 || x >= level->width || z >= level->height;
                if (outside) {
                    AABB_set(&cube, (float)x, (float)y, (float)z, (float)(x + 1), (float)(y + 1), (float)(z + 1));
                } else if (y >= level->depth) {
                    continue;
                } else {
                    const BlockType* type = Block_type(Level_getTile(level, (int)x, (int)y, (int)z));
                    if (!type || !type->getAABB || !type->getAABB(type, (int)x, (int)y, (int)z, &cube)) continue;
                }
                if (AABB_intersectsOrTouches(&cube, box)) AABBList_append(out, &cube);
            }
        }
    }
}

struct Vec3 {
    float x, y, z;
};

static bool hasNaN(const Vec3* v)
{
    return std::isnan(v->x) || std::isnan(v->y) || std::isnan(v->z);
}

// The segment p..e (relative to the block corner) against one bound plane of
// the block; keeps the candidate nearest to p.
static void clipPlane(const BlockType* b, const Vec3* p, const Vec3* e, int axis, float plane, int face, Vec3* best,
                      int* bestFace, float* bestDist)
{
    const float pa[3] = {p->x, p->y, p->z};
    const float ea[3] = {e->x, e->y, e->z};
    float d = ea[axis] - pa[axis];
    if (d * d < 1.0e-7f) return;
    float t = (plane - pa[axis]) / d;
    // Written so that a value that is not a number never passes.
    if (!(t >= 0.0f && t <= 1.0f)) return;
    Vec3 q = {p->x + (e->x - p->x) * t, p->y + (e->y - p->y) * t, p->z + (e->z - p->z) * t};
    if (axis != 0 && !(q.x >= b->x0 && q.x <= b->x1)) return;
    if (axis != 1 && !(q.y >= b->y0 && q.y <= b->y1)) return;
    if (axis != 2 && !(q.z >= b->z0 && q.z <= b->z1)) return;
    float dx = q.x - p->x, dy = q.y - p->y, dz = q.z - p->z;
    float dist = dx * dx + dy * dy + dz * dz;
    if (*bestFace < 0 || dist < *bestDist) {
        *best = q;
        *bestFace = face;
        *bestDist = dist;
    }
}

// The segment from the working point to end against the bounds of the block at
// (bx, by, bz); fills out and returns true when it meets them.
static bool clipBlock(const BlockType* type, int bx, int by, int bz, const Vec3* point, const Vec3* end, ClipHit* out)
{
    Vec3 p = {point->x - (float)bx, point->y - (float)by, point->z - (float)bz};
    Vec3 e = {end->x - (float)bx, end->y - (float)by, end->z - (float)bz};
    Vec3 best = {0.0f, 0.0f, 0.0f};
    int face = -1;
    float dist = 0.0f;
    clipPlane(type, &p, &e, 0, type->x0, FACE_WEST, &best, &face, &dist);
    clipPlane(type, &p, &e, 0, type->x1, FACE_EAST, &best, &face, &dist);
    clipPlane(type, &p, &e, 1, type->y0, FACE_BOTTOM, &best, &face, &dist);
    clipPlane(type, &p, &e, 1, type->y1, FACE_TOP, &best, &face, &dist);
    clipPlane(type, &p, &e, 2, type->z0, FACE_NORTH, &best, &face, &dist);
    clipPlane(type, &p, &e, 2, type->z1, FACE_SOUTH, &best, &face, &dist);
    if (face < 0) return false;
    if (out) {
        out->x = bx;
        out->y = by;
        out->z = bz;
        out->face = face;
        out->hitX = best.x + (float)bx;
        out->hitY = best.y + (float)by;
        out->hitZ = best.z + (float)bz;
    }
    return true;
}

// Next grid boundary on one axis toward the end block, and the segment
// parameter to reach it (999 when the axis needs no crossing).
static float boundaryParam(int cur, int endCell, float p, float e, float* boundary)
{
    if (endCell > cur) *boundary = (float)cur + 1.0f;
    else if (endCell < cur) *boundary = (float)cur;
    else *boundary = 999.0f;
    if (*boundary == 999.0f) return 999.0f;
    return (*boundary - p) / (e - p);
}

bool Level_clip(const Level* level, float startX, float startY, float startZ, float endX, float endY, float endZ,
                ClipHit* out)
{
    Vec3 p = {startX, startY, startZ};
    Vec3 end = {endX, endY, endZ};
    if (hasNaN(&p) || hasNaN(&end)) return false;
    int ex = floorSat(end.x), ey = floorSat(end.y), ez = floorSat(end.z);
    int cx = floorSat(p.x), cy = floorSat(p.y), cz = floorSat(p.z);
    for (int step = 0; step < 21; step++) {
        if (hasNaN(&p)) return false;
        if (cx == ex && cy == ey && cz == ez) return false;
        float bx, by, bz;
        float tx = boundaryParam(cx, ex, p.x, end.x, &bx);
        float ty = boundaryParam(cy, ey, p.y, end.y, &by);
        float tz = boundaryParam(cz, ez, p.z, end.z, &bz);
        // Toward smaller coordinates the block entered lies below the boundary.
        bool downX = ex < cx, downY = ey < cy, downZ = ez < cz;
        int axis;
        if (tx < ty && tx < tz) {
            axis = 0;
            p.y += (end.y - p.y) * tx;
            p.z += (end.z - p.z) * tx;
            p.x = bx;
        } else if (ty < tz) {
            axis = 1;
            p.x += (end.x - p.x) * ty;
            p.z += (end.z - p.z) * ty;
            p.y = by;
        } else {
            axis = 2;
            p.x += (end.x - p.x) * tz;
            p.y += (end.y - p.y) * tz;
            p.z = bz;
        }
        cx = floorSat(p.x);
        cy = floorSat(p.y);
        cz = floorSat(p.z);
        if (axis == 0 && downX) cx--;
        if (axis == 1 && downY) cy--;
        if (axis == 2 && downZ) cz--;
        int id = Level_getTile(level, cx, cy, cz);
        const BlockType* type = Block_type(id);
        if (!type || type->liquidType != LIQUID_NONE) continue;
        if (clipBlock(type, cx, cy, cz, &p, &end, out)) return true;
    }
    return false;
}

bool Level_clipSegment(const Level* level, float x0, float y0, float z0, float x1, float y1, float z1)
{
    return Level_clip(level, x0, y0, z0, x1, y1, z1, nullptr);
}
