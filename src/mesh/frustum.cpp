// Plane extraction from the combined clip matrix and the two box tests.
#include "mesh/frustum.h"

#include <cmath>

// Derives six planes from the projection and model-view matrices and tests boxes against them.
// Each plane is the clip matrix's fourth row plus or minus one of the other three, which restates
// a clip condition such as x < w as a signed distance. Both box tests evaluate the eight corners
// plane by plane. The planes are a snapshot, so they must be rebuilt when either matrix changes.
void Frustum_fromMatrices(Frustum* f, const float proj[16], const float mv[16])
{
    float clip[16];
    for (int k = 0; k < 4; k++) {
        for (int r = 0; r < 4; r++) {
            float s = 0.0f;
            for (int j = 0; j < 4; j++) s += proj[4 * j + r] * mv[4 * k + j];
            clip[4 * k + r] = s;
        }
    }
    // Row r of the clip matrix is (clip[r], clip[4 + r], clip[8 + r], clip[12 + r]).
    static const int kRow[6] = {0, 0, 1, 1, 2, 2};
    static const float kSign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    for (int p = 0; p < 6; p++) {
        float* pl = f->planes[p];
        for (int c = 0; c < 4; c++) pl[c] = clip[4 * c + 3] + kSign[p] * clip[4 * c + kRow[p]];
        // Dividing by the normal's length leaves the signs alone and makes the plane value a true
        // distance.
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        for (int c = 0; c < 4; c++) pl[c] /= len;
    }
}

static bool inside(const float* p, float x, float y, float z)
{
    // The comparison is strict, so a point exactly on a plane counts as outside.
    return p[0] * x + p[1] * y + p[2] * z + p[3] > 0.0f;
}

bool Frustum_cubeInFrustum(const Frustum* f, float x0, float y0, float z0, float x1, float y1, float z1)
{
    for (int i = 0; i < 6; i++) {
        const float* p = f->planes[i];
        // One inside corner settles this plane only. A large box can pass all six without touching
        // the view volume, which costs extra drawing but hides nothing visible.
        if (inside(p, x0, y0, z0) || inside(p, x1, y0, z0) || inside(p, x0, y1, z0) || inside(p, x1, y1, z0) ||
            inside(p, x0, y0, z1) || inside(p, x1, y0, z1) || inside(p, x0, y1, z1) || inside(p, x1, y1, z1)) {
            continue;
        }
        return false;
    }
    return true;
}

bool Frustum_cubeFullyInFrustum(const Frustum* f, float x0, float y0, float z0, float x1, float y1, float z1)
{
    for (int i = 0; i < 6; i++) {
        const float* p = f->planes[i];
        if (!inside(p, x0, y0, z0) || !inside(p, x1, y0, z0) || !inside(p, x0, y1, z0) || !inside(p, x1, y1, z0) ||
            !inside(p, x0, y0, z1) || !inside(p, x1, y0, z1) || !inside(p, x0, y1, z1) || !inside(p, x1, y1, z1)) {
            return false;
        }
    }
    return true;
}

bool Frustum_isVisible(const Frustum* f, const AABB* box)
{
    return Frustum_cubeInFrustum(f, box->x0, box->y0, box->z0, box->x1, box->y1, box->z1);
}
