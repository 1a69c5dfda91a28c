// The coarse occlusion image: opaque faces drawn into 4 x 4-pixel cells of
// coverage bits and depth, and the conservative box test against it.
#include "mesh/occlusion_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mesh/face_groups.h"
#include "mesh/tessellator.h"

// A pixel centre counts as inside a face only this far (in pixels) within
// each edge: the GPU snaps vertices to a sub-pixel grid and computes in its
// own precision, so a centre nearer an edge may fall either way.
static const float kEdgeMargin = 0.02f;
// Corners nearer than this times the near plane's distance: the face is cut
// by the near plane (left out as an occluder, never hidden when tested).
static const float kNearSlack = 1.01f;
static const uint16_t kFull = 0xffff;

struct Projected {
    float x, y, w;  // window pixels, and the distance along the view axis
};

static Projected project(const OcclusionImage* img, float x, float y, float z)
{
    const float* m = img->clip;
    float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    Projected p;
    p.w = cw;
    if (!(cw > 0.0f)) {
        p.x = p.y = 0.0f;
        return p;
    }
    p.x = (cx / cw * 0.5f + 0.5f) * (float)img->width;
    p.y = (cy / cw * 0.5f + 0.5f) * (float)img->height;
    return p;
}

// How much nearer than `w` an occluder must be for the depth buffer to tell
// them apart whatever the rounding: a few steps of the depth buffer at w
// (the window depth of a perspective view changes by nearW / w^2 per unit
// of distance), and a little more for the float maths.
static float depthMargin(const OcclusionImage* img, float w)
{
    return 4.0f * w * w * img->depthStep / img->nearW + 1.0e-4f * w + 1.0e-3f;
}

bool OcclusionImage_begin(OcclusionImage* img, const float proj[16], const float mv[16], int width, int height,
                          float nearW, int depthBits)
{
    for (int k = 0; k < 4; k++) {
        for (int r = 0; r < 4; r++) {
            float s = 0.0f;
            for (int j = 0; j < 4; j++) s += proj[4 * j + r] * mv[4 * k + j];
            img->clip[4 * k + r] = s;
        }
    }
    img->width = std::max(width, 0);
    img->height = std::max(height, 0);
    img->cellsX = (img->width + OCCLUSION_CELL - 1) / OCCLUSION_CELL;
    img->cellsY = (img->height + OCCLUSION_CELL - 1) / OCCLUSION_CELL;
    img->nearW = nearW;
    img->depthStep = std::ldexp(1.0f, -std::clamp(depthBits, 8, 32));
    int cells = img->cellsX * img->cellsY;
    if (cells > img->capacity) {
        free(img->mask);
        free(img->depth);
        img->mask = (uint16_t*)malloc((size_t)cells * sizeof(uint16_t));
        img->depth = (float*)malloc((size_t)cells * sizeof(float));
        img->capacity = cells;
        if (!img->mask || !img->depth) {
            OcclusionImage_free(img);
            img->cellsX = img->cellsY = 0;
            return false;
        }
    }
    if (cells > 0) {
        memset(img->mask, 0, (size_t)cells * sizeof(uint16_t));
        for (int i = 0; i < cells; i++) img->depth[i] = 0.0f;
        // The last column and row of cells reach past the window: their
        // missing pixels count as covered (nothing is ever drawn there).
        const int spareX = img->cellsX * OCCLUSION_CELL - img->width;
        const int spareY = img->cellsY * OCCLUSION_CELL - img->height;
        unsigned columns = 0, rows = 0;
        for (int k = OCCLUSION_CELL - spareX; k < OCCLUSION_CELL; k++) {
            for (int j = 0; j < OCCLUSION_CELL; j++) columns |= 1u << (j * OCCLUSION_CELL + k);
        }
        for (int k = OCCLUSION_CELL - spareY; k < OCCLUSION_CELL; k++) rows |= 0xfu << (k * OCCLUSION_CELL);
        for (int cy = 0; cy < img->cellsY; cy++) img->mask[cy * img->cellsX + img->cellsX - 1] |= (uint16_t)columns;
        for (int cx = 0; cx < img->cellsX; cx++) img->mask[(img->cellsY - 1) * img->cellsX + cx] |= (uint16_t)rows;
    }
    return true;
}

void OcclusionImage_free(OcclusionImage* img)
{
    free(img->mask);
    free(img->depth);
    img->mask = nullptr;
    img->depth = nullptr;
    img->capacity = 0;
}

// Coverage of the 16 pixel centres of the cell at (cx, cy) by the convex
// quad whose edges are a*x + b*y + c >= 0 inside (a, b of unit length, c
// already less the margin).
static uint16_t coverCell(const float edges[4][3], int cx, int cy)
{
    const float x0 = (float)(cx * OCCLUSION_CELL) + 0.5f, y0 = (float)(cy * OCCLUSION_CELL) + 0.5f;
    const float span = (float)(OCCLUSION_CELL - 1);
    // The square spanned by the centres: wholly inside (a convex quad holds
    // the square when it holds its corners) or wholly outside one edge.
    bool allIn = true;
    for (int e = 0; e < 4; e++) {
        const float* E = edges[e];
        float v00 = E[0] * x0 + E[1] * y0 + E[2];
        float dx = E[0] * span, dy = E[1] * span;
        float lo = v00 + std::min(dx, 0.0f) + std::min(dy, 0.0f);
        float hi = v00 + std::max(dx, 0.0f) + std::max(dy, 0.0f);
        if (hi < 0.0f) return 0;
        if (lo < 0.0f) allIn = false;
    }
    if (allIn) return kFull;
    uint16_t bits = 0;
    for (int j = 0; j < OCCLUSION_CELL; j++) {
        for (int i = 0; i < OCCLUSION_CELL; i++) {
            float x = x0 + (float)i, y = y0 + (float)j;
            bool in = true;
            for (int e = 0; e < 4 && in; e++) in = edges[e][0] * x + edges[e][1] * y + edges[e][2] >= 0.0f;
            if (in) bits |= (uint16_t)(1u << (j * OCCLUSION_CELL + i));
        }
    }
    return bits;
}

void OcclusionImage_drawQuad(OcclusionImage* img, const float corners[4][3], int row0, int row1)
{
    Projected p[4];
    float maxW = 0.0f;
    for (int k = 0; k < 4; k++) {
        p[k] = project(img, corners[k][0], corners[k][1], corners[k][2]);
        if (!(p[k].w > img->nearW * kNearSlack)) return;
        maxW = std::max(maxW, p[k].w);
    }
    // Winding on screen: the edges are turned to have the inside positive.
    float area = 0.0f;
    for (int k = 0; k < 4; k++) {
        const Projected &a = p[k], &b = p[(k + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1.0e-3f) return;
    const float s = area > 0.0f ? 1.0f : -1.0f;
    float edges[4][3];
    for (int k = 0; k < 4; k++) {
        const Projected &a = p[k], &b = p[(k + 1) % 4];
        float ea = -(b.y - a.y) * s, eb = (b.x - a.x) * s;
        float len = std::sqrt(ea * ea + eb * eb);
        if (len < 1.0e-6f) {
            // A corner repeated: the edge is no edge (a degenerate quad is a triangle).
            edges[k][0] = edges[k][1] = 0.0f;
            edges[k][2] = 1.0f;
            continue;
        }
        edges[k][0] = ea / len;
        edges[k][1] = eb / len;
        edges[k][2] = -(edges[k][0] * a.x + edges[k][1] * a.y) - kEdgeMargin;
    }
    float minX = std::min(std::min(p[0].x, p[1].x), std::min(p[2].x, p[3].x));
    float maxX = std::max(std::max(p[0].x, p[1].x), std::max(p[2].x, p[3].x));
    float minY = std::min(std::min(p[0].y, p[1].y), std::min(p[2].y, p[3].y));
    float maxY = std::max(std::max(p[0].y, p[1].y), std::max(p[2].y, p[3].y));
    // Cells holding a pixel centre within the quad's rectangle.
    const float cell = (float)OCCLUSION_CELL;
    int cx0 = std::max(0, (int)std::floor((minX - 0.5f) / cell));
    int cx1 = std::min(img->cellsX - 1, (int)std::floor((maxX - 0.5f) / cell));
    int cy0 = std::max(row0, std::max(0, (int)std::floor((minY - 0.5f) / cell)));
    int cy1 = std::min(std::min(row1, img->cellsY) - 1, (int)std::floor((maxY - 0.5f) / cell));
    for (int cy = cy0; cy <= cy1; cy++) {
        for (int cx = cx0; cx <= cx1; cx++) {
            uint16_t bits = coverCell(edges, cx, cy);
            if (!bits) continue;
            int i = cy * img->cellsX + cx;
            uint16_t had = img->mask[i];
            if (bits == kFull) {
                img->depth[i] = had == kFull ? std::min(img->depth[i], maxW) : maxW;
                img->mask[i] = kFull;
                continue;
            }
            if (had == kFull) continue;
            img->depth[i] = had ? std::max(img->depth[i], maxW) : maxW;
            img->mask[i] = (uint16_t)(had | bits);
        }
    }
}

// The bits of the pixel centres of cell (cx, cy) within columns [px0, px1]
// and rows [py0, py1] of the window.
static uint16_t cellBits(int cx, int cy, int px0, int px1, int py0, int py1)
{
    int i0 = std::max(px0 - cx * OCCLUSION_CELL, 0), i1 = std::min(px1 - cx * OCCLUSION_CELL, OCCLUSION_CELL - 1);
    int j0 = std::max(py0 - cy * OCCLUSION_CELL, 0), j1 = std::min(py1 - cy * OCCLUSION_CELL, OCCLUSION_CELL - 1);
    unsigned row = ((1u << (i1 + 1)) - 1u) & ~((1u << i0) - 1u);
    unsigned bits = 0;
    for (int j = j0; j <= j1; j++) bits |= row << (j * OCCLUSION_CELL);
    return (uint16_t)bits;
}

bool OcclusionImage_boxHidden(const OcclusionImage* img, const AABB* box)
{
    if (img->cellsX <= 0 || img->cellsY <= 0) return false;
    float minX = 1.0e30f, maxX = -1.0e30f, minY = 1.0e30f, maxY = -1.0e30f, minW = 1.0e30f;
    for (int k = 0; k < 8; k++) {
        Projected p = project(img, (k & 1) ? box->x1 : box->x0, (k & 2) ? box->y1 : box->y0,
                              (k & 4) ? box->z1 : box->z0);
        if (!(p.w > img->nearW * kNearSlack)) return false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minW = std::min(minW, p.w);
    }
    // Every pixel whose centre the box's rectangle could reach, with a pixel
    // to spare; one past the window's side keeps the box.
    int px0 = (int)std::floor(minX - 1.0f), px1 = (int)std::ceil(maxX + 1.0f);
    int py0 = (int)std::floor(minY - 1.0f), py1 = (int)std::ceil(maxY + 1.0f);
    if (px0 < 0 || py0 < 0 || px1 >= img->width || py1 >= img->height) return false;
    const int cx0 = px0 / OCCLUSION_CELL, cx1 = px1 / OCCLUSION_CELL;
    const int cy0 = py0 / OCCLUSION_CELL, cy1 = py1 / OCCLUSION_CELL;
    for (int cy = cy0; cy <= cy1; cy++) {
        for (int cx = cx0; cx <= cx1; cx++) {
            int i = cy * img->cellsX + cx;
            uint16_t need = cellBits(cx, cy, px0, px1, py0, py1);
            uint16_t had = img->mask[i];
            if ((had & need) != need) return false;
            float d = img->depth[i];
            if (!(d + depthMargin(img, d) < minW)) return false;
        }
    }
    return true;
}

// ---- Quad boxes ----

static int16_t toUnits(float v, bool up)
{
    float u = v * (float)QUAD_BOX_UNITS;
    float r = up ? std::ceil(u) : std::floor(u);
    return (int16_t)std::clamp(r, -32768.0f, 32767.0f);
}

// The atlas tile a quad's texture coordinates lie in, or -1 when they reach
// over more than one.
static int tileOf(const float* uv)
{
    float u0 = std::min(std::min(uv[0], uv[2]), std::min(uv[4], uv[6]));
    float u1 = std::max(std::max(uv[0], uv[2]), std::max(uv[4], uv[6]));
    float v0 = std::min(std::min(uv[1], uv[3]), std::min(uv[5], uv[7]));
    float v1 = std::max(std::max(uv[1], uv[3]), std::max(uv[5], uv[7]));
    int tx = (int)std::floor(u0 * 16.0f), ty = (int)std::floor(v0 * 16.0f);
    if (tx < 0 || ty < 0 || tx > 15 || ty > 15) return -1;
    if (u1 * 16.0f > (float)(tx + 1) || v1 * 16.0f > (float)(ty + 1)) return -1;
    return ty * 16 + tx;
}

void QuadBox_measureArrays(const float* positions, const float* texCoords, int quads, const float origin[3],
                           const uint8_t* tileOpaque, QuadBox* out)
{
    static const int groupBase[3] = {4, 0, 2};  // x, y, z
    for (int q = 0; q < quads; q++) {
        const float* v = &positions[q * 12];
        QuadBox& b = out[q];
        bool exact = true;
        for (int a = 0; a < 3; a++) {
            float lo = std::min(std::min(v[a], v[3 + a]), std::min(v[6 + a], v[9 + a])) - origin[a];
            float hi = std::max(std::max(v[a], v[3 + a]), std::max(v[6 + a], v[9 + a])) - origin[a];
            b.lo[a] = toUnits(lo, false);
            b.hi[a] = toUnits(hi, true);
            exact = exact && (float)b.lo[a] == lo * (float)QUAD_BOX_UNITS &&
                    (float)b.hi[a] == hi * (float)QUAD_BOX_UNITS;
        }
        b.group = FACE_GROUP_OTHER;
        b.occludes = 0;
        for (int a = 0; a < 3; a++) {
            if (v[a] != v[3 + a] || v[a] != v[6 + a] || v[a] != v[9 + a]) continue;
            int c1 = (a + 1) % 3, c2 = (a + 2) % 3;
            float n = (v[3 + c1] - v[c1]) * (v[6 + c2] - v[3 + c2]) - (v[3 + c2] - v[c2]) * (v[6 + c1] - v[3 + c1]);
            if (n == 0.0f) break;
            b.group = (uint8_t)(groupBase[a] + (n > 0.0f ? 1 : 0));
            // A flat quad fills its box only when its corners are the box's
            // four corners in that plane.
            bool rectangle = true;
            for (int k = 0; k < 4 && rectangle; k++) {
                const float* p = &v[k * 3];
                float r1 = p[c1] - origin[c1], r2 = p[c2] - origin[c2];
                bool e1 = r1 * (float)QUAD_BOX_UNITS == (float)b.lo[c1] || r1 * (float)QUAD_BOX_UNITS == (float)b.hi[c1];
                bool e2 = r2 * (float)QUAD_BOX_UNITS == (float)b.lo[c2] || r2 * (float)QUAD_BOX_UNITS == (float)b.hi[c2];
                rectangle = e1 && e2;
            }
            // ...and opposite corners differ in both coordinates (a proper rectangle).
            rectangle = rectangle && v[c1] != v[6 + c1] && v[c2] != v[6 + c2];
            if (rectangle && exact && tileOpaque) {
                int tile = tileOf(&texCoords[q * 8]);
                b.occludes = tile >= 0 && tileOpaque[tile] ? 1 : 0;
            }
            break;
        }
    }
}

void QuadBox_measure(const Tessellator* t, const float origin[3], const uint8_t* tileOpaque, QuadBox* out)
{
    QuadBox_measureArrays(t->vertexBuffer, t->texCoordBuffer, t->vertices / 4, origin, tileOpaque, out);
}

AABB QuadBox_toAABB(const QuadBox* q, const float origin[3])
{
    const float s = 1.0f / (float)QUAD_BOX_UNITS;
    return AABB{origin[0] + q->lo[0] * s, origin[1] + q->lo[1] * s, origin[2] + q->lo[2] * s,
                origin[0] + q->hi[0] * s, origin[1] + q->hi[1] * s, origin[2] + q->hi[2] * s};
}

void QuadBox_corners(const QuadBox* q, const float origin[3], float corners[4][3])
{
    AABB b = QuadBox_toAABB(q, origin);
    const float lo[3] = {b.x0, b.y0, b.z0}, hi[3] = {b.x1, b.y1, b.z1};
    // Axis of the face's normal, from its group: -y +y -z +z -x +x.
    static const int kAxis[6] = {1, 1, 2, 2, 0, 0};
    int a = q->group < 6 ? kAxis[q->group] : 1;
    int c1 = (a + 1) % 3, c2 = (a + 2) % 3;
    static const int kWalk[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
        corners[k][a] = lo[a];
        corners[k][c1] = kWalk[k][0] ? hi[c1] : lo[c1];
        corners[k][c2] = kWalk[k][1] ? hi[c2] : lo[c2];
    }
}
