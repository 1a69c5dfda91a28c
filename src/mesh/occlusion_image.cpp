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
// A box's rectangle is grown by this (in pixels) before looking for pixel
// centres in it: the GPU's sub-pixel rounding and our float maths.
static const float kCentreSlack = 0.05f;
// A flat box is tested only at the pixel centres within this (in pixels)
// of its outline on screen: the GPU lights a pixel only where its centre is
// inside a triangle, and the same slack as above covers its rounding (it
// snaps corners to a 1/16 pixel grid or finer) and ours.
static const float kOutlineMargin = kCentreSlack;
// Corners nearer than this times the near plane's distance: the face is cut
// by the near plane (left out as an occluder, never hidden when tested).
static const float kNearSlack = 1.01f;

struct Projected {
    float x, y, w;  // window pixels, and the distance along the view axis
};

static inline __attribute__((always_inline)) Projected project(const OcclusionImage* img, float x, float y,
                                                               float z)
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
    // A turn by a small angle moves a point at the window's side by the
    // angle times (half the width) x (sx + 1 / sx), sx the projection's scale.
    const float sx = std::fabs(proj[0]), sy = std::fabs(proj[5]);
    img->edgeX = sx > 0.0f ? (float)img->width * 0.5f * (sx + 1.0f / sx) : 1.0e30f;
    img->edgeY = sy > 0.0f ? (float)img->height * 0.5f * (sy + 1.0f / sy) : 1.0e30f;
    img->turn = img->move = 0.0f;
    img->depthStep = std::ldexp(1.0f, -std::clamp(depthBits, 8, 32));
    const int pixels = img->width * img->height;
    if (pixels > img->capacity) {
        OcclusionImage_free(img);
        img->inverse = (float*)malloc((size_t)pixels * sizeof(float));
        img->cellFar = (float*)malloc((size_t)img->cellsX * (size_t)img->cellsY * sizeof(float));
        img->capacity = pixels;
        if (!img->inverse || !img->cellFar) {
            OcclusionImage_free(img);
            img->cellsX = img->cellsY = 0;
            return false;
        }
    }
    if (pixels > 0) memset(img->inverse, 0, (size_t)pixels * sizeof(float));
    if (img->cellsX * img->cellsY > 0) memset(img->cellFar, 0, (size_t)img->cellsX * img->cellsY * sizeof(float));
    return true;
}

void OcclusionImage_allowFor(OcclusionImage* img, float turn, float move)
{
    img->turn = std::max(turn, 0.0f);
    img->move = std::max(move, 0.0f);
}

// How far past the window's sides a box at least w away may come into a
// later view allowed for: its turn, its move (an eye's move by d shifts a
// point w away as a turn by d / w would, at most), a roll moving a corner by
// up to half the other side per radian, and a pixel for the rounding.
static void guardAt(const OcclusionImage* img, float w, float* gx, float* gy)
{
    *gx = *gy = 0.0f;
    if (img->turn <= 0.0f && img->move <= 0.0f) return;
    const float angle = img->turn + img->move / w;
    *gx = img->edgeX * angle + (float)img->height * 0.5f * img->turn + 1.0f;
    *gy = img->edgeY * angle + (float)img->width * 0.5f * img->turn + 1.0f;
}

void OcclusionImage_free(OcclusionImage* img)
{
    free(img->inverse);
    free(img->cellFar);
    img->inverse = nullptr;
    img->cellFar = nullptr;
    img->capacity = 0;
}

// The four edges through corners c in order as a * x + b * y + c >= 0 inside
// (s: the sign of the winding on screen), moved out by grow (in, for a
// negative one). Two corners on one point make no edge: it holds everywhere.
static void edgesThrough(const Projected* const c[4], float s, float grow, float edges[4][3])
{
    for (int k = 0; k < 4; k++) {
        const Projected &a = *c[k], &b = *c[(k + 1) % 4];
        float ea = -(b.y - a.y) * s, eb = (b.x - a.x) * s;
        float len = std::sqrt(ea * ea + eb * eb);
        float* E = edges[k];
        if (len < 1.0e-6f) {
            E[0] = E[1] = 0.0f;
            E[2] = 1.0f;
            continue;
        }
        E[0] = ea / len;
        E[1] = eb / len;
        E[2] = -(E[0] * a.x + E[1] * a.y) + grow;
    }
}

bool OcclusionImage_setUpQuad(const OcclusionImage* img, const float corners[4][3], OccluderQuad* out)
{
    Projected p[4];
    for (int k = 0; k < 4; k++) {
        p[k] = project(img, corners[k][0], corners[k][1], corners[k][2]);
        if (!(p[k].w > img->nearW * kNearSlack)) return false;
    }
    // Winding on screen: the edges are turned to have the inside positive.
    float area = 0.0f;
    for (int k = 0; k < 4; k++) {
        const Projected &a = p[k], &b = p[(k + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    // Nearly edge-on (the GPU's rounding may turn it away): left out.
    float perimeter = 0.0f;
    for (int k = 0; k < 4; k++) perimeter += std::fabs(p[(k + 1) % 4].x - p[k].x) + std::fabs(p[(k + 1) % 4].y - p[k].y);
    if (std::fabs(area) < 1.0e-3f || std::fabs(area) < 0.02f * perimeter) return false;
    // A corner repeated makes a triangle of it, which draws as one.
    const Projected* corner[4] = {&p[0], &p[1], &p[2], &p[3]};
    edgesThrough(corner, area > 0.0f ? 1.0f : -1.0f, -kEdgeMargin, out->edges);
    // 1 / w is linear on screen: its plane through the larger of the two
    // triangles (0, 1, 2) and (0, 2, 3), which the face is flat across.
    int t1 = 1, t2 = 2;
    float a012 = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    float a023 = (p[2].x - p[0].x) * (p[3].y - p[0].y) - (p[3].x - p[0].x) * (p[2].y - p[0].y);
    if (std::fabs(a023) > std::fabs(a012)) t1 = 2, t2 = 3;
    const double x0 = p[0].x, y0 = p[0].y, z0 = 1.0 / p[0].w;
    const double x1 = p[t1].x - x0, y1 = p[t1].y - y0, z1 = 1.0 / p[t1].w - z0;
    const double x2 = p[t2].x - x0, y2 = p[t2].y - y0, z2 = 1.0 / p[t2].w - z0;
    const double det = x1 * y2 - x2 * y1;
    if (std::fabs(det) < 1.0e-6) return false;
    const double gx = (z1 * y2 - z2 * y1) / det, gy = (x1 * z2 - x2 * z1) / det;
    out->inverse[0] = (float)gx;
    out->inverse[1] = (float)gy;
    out->inverse[2] = (float)(z0 - gx * x0 - gy * y0);
    float minX = std::min(std::min(p[0].x, p[1].x), std::min(p[2].x, p[3].x));
    float maxX = std::max(std::max(p[0].x, p[1].x), std::max(p[2].x, p[3].x));
    float minY = std::min(std::min(p[0].y, p[1].y), std::min(p[2].y, p[3].y));
    float maxY = std::max(std::max(p[0].y, p[1].y), std::max(p[2].y, p[3].y));
    // Pixels whose centre lies in the quad's rectangle.
    out->x0 = (int16_t)std::max(0.0f, std::ceil(minX - 0.5f));
    out->x1 = (int16_t)std::min((float)img->width - 1.0f, std::floor(maxX - 0.5f));
    out->y0 = (int16_t)std::max(0.0f, std::ceil(minY - 0.5f));
    out->y1 = (int16_t)std::min((float)img->height - 1.0f, std::floor(maxY - 0.5f));
    return out->x0 <= out->x1 && out->y0 <= out->y1;
}

void OcclusionImage_drawSetUp(OcclusionImage* img, const OccluderQuad* q, int row0, int row1)
{
    const int py0 = std::max((int)q->y0, row0 * OCCLUSION_CELL);
    const int py1 = std::min((int)q->y1, row1 * OCCLUSION_CELL - 1);
    const float* I = q->inverse;
    for (int py = py0; py <= py1; py++) {
        const float y = (float)py + 0.5f;
        // The span of centres inside every edge on this row.
        float lo = (float)q->x0 + 0.5f, hi = (float)q->x1 + 0.5f;
        for (int e = 0; e < 4; e++) {
            const float* E = q->edges[e];
            float rest = E[1] * y + E[2];
            if (E[0] > 0.0f) lo = std::max(lo, -rest / E[0]);
            else if (E[0] < 0.0f) hi = std::min(hi, -rest / E[0]);
            else if (rest < 0.0f) hi = lo - 1.0f;
        }
        int px0 = (int)std::ceil(lo - 0.5f), px1 = (int)std::floor(hi - 0.5f);
        px0 = std::max(px0, (int)q->x0);
        px1 = std::min(px1, (int)q->x1);
        float* row = &img->inverse[(size_t)py * (size_t)img->width];
        for (int px = px0; px <= px1; px++) {
            const float x = (float)px + 0.5f;
            // The span's ends were solved in floats: each centre is checked again.
            bool in = true;
            if (px == px0 || px == px1) {
                for (int e = 0; e < 4 && in; e++) in = q->edges[e][0] * x + q->edges[e][1] * y + q->edges[e][2] >= 0.0f;
            }
            if (!in) continue;
            float v = I[0] * x + I[1] * y + I[2];
            if (v > row[px]) row[px] = v;
        }
    }
}

void OcclusionImage_drawQuad(OcclusionImage* img, const float corners[4][3], int row0, int row1)
{
    OccluderQuad q;
    if (OcclusionImage_setUpQuad(img, corners, &q)) OcclusionImage_drawSetUp(img, &q, row0, row1);
}

void OcclusionImage_finishRows(OcclusionImage* img, int row0, int row1)
{
    row1 = std::min(row1, img->cellsY);
    for (int cy = std::max(row0, 0); cy < row1; cy++) {
        for (int cx = 0; cx < img->cellsX; cx++) {
            float far = 1.0e30f;
            for (int py = cy * OCCLUSION_CELL; py < std::min((cy + 1) * OCCLUSION_CELL, img->height); py++) {
                const float* row = &img->inverse[(size_t)py * (size_t)img->width];
                for (int px = cx * OCCLUSION_CELL; px < std::min((cx + 1) * OCCLUSION_CELL, img->width); px++) {
                    far = std::min(far, row[px]);
                }
            }
            img->cellFar[cy * img->cellsX + cx] = far;
        }
    }
}

// A face's outline on screen (its corners p[0], p[b1], p[b1 | b2], p[b2],
// the two axes it spans) as four edges, inside positive, moved out by the
// margin. False for a face nearly edge-on on screen, whose winding is unsure.
static bool faceOutline(const Projected* p, int same, float outline[4][3])
{
    const int b1 = same == 1 ? 2 : 1, b2 = same == 4 ? 2 : 4;
    const Projected* c[4] = {&p[0], &p[b1], &p[b1 | b2], &p[b2]};
    float area = 0.0f, perimeter = 0.0f;
    for (int k = 0; k < 4; k++) {
        const Projected &a = *c[k], &b = *c[(k + 1) % 4];
        area += (a.x - c[0]->x) * (b.y - c[0]->y) - (b.x - c[0]->x) * (a.y - c[0]->y);
        perimeter += std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
    }
    if (!(std::fabs(area) > 1.0e-3f + 1.0e-5f * perimeter * perimeter)) return false;
    edgesThrough(c, area > 0.0f ? 1.0f : -1.0f, kOutlineMargin, outline);
    return true;
}

static bool insideOutline(const float outline[4][3], float x, float y)
{
    for (int e = 0; e < 4; e++) {
        if (outline[e][0] * x + outline[e][1] * y + outline[e][2] < 0.0f) return false;
    }
    return true;
}

// Whether every pixel of [px0, px1] x [py0, py1] whose centre is inside the
// outline holds an occluder above the threshold. Row by row, the span of
// centres inside (widened a hair for the division's rounding); a cell whose
// every pixel is near enough is passed over whole.
static bool outlineCovered(const OcclusionImage* img, const float outline[4][3], int px0, int px1, int py0, int py1,
                           float threshold)
{
    for (int py = py0; py <= py1; py++) {
        const float y = (float)py + 0.5f;
        float lo = (float)px0 + 0.5f, hi = (float)px1 + 0.5f;
        for (int e = 0; e < 4; e++) {
            const float* E = outline[e];
            const float rest = E[1] * y + E[2];
            if (E[0] > 0.0f) lo = std::max(lo, -rest / E[0] - 1.0e-3f);
            else if (E[0] < 0.0f) hi = std::min(hi, -rest / E[0] + 1.0e-3f);
            else if (rest < 0.0f) hi = lo - 1.0f;
        }
        if (!(lo <= hi)) continue;
        const int x0 = (int)std::ceil(lo - 0.5f), x1 = (int)std::floor(hi - 0.5f);
        const float* row = &img->inverse[(size_t)py * (size_t)img->width];
        const float* cells = &img->cellFar[(size_t)(py / OCCLUSION_CELL) * (size_t)img->cellsX];
        for (int px = x0; px <= x1; px++) {
            if (cells[px / OCCLUSION_CELL] > threshold) {
                px |= OCCLUSION_CELL - 1;
                continue;
            }
            if (!(row[px] > threshold)) return false;
        }
    }
    return true;
}

bool OcclusionImage_boxHidden(const OcclusionImage* img, const AABB* box)
{
    if (img->cellsX <= 0 || img->cellsY <= 0) return false;
    float minX = 1.0e30f, maxX = -1.0e30f, minY = 1.0e30f, maxY = -1.0e30f, minW = 1.0e30f, maxW = -1.0e30f;
    // A flat box (a face) has four corners, not eight.
    const int same = box->x0 == box->x1 ? 1 : box->y0 == box->y1 ? 2 : box->z0 == box->z1 ? 4 : 0;
    Projected p[8];
    for (int k = 0; k < 8; k++) {
        if (k & same) continue;
        p[k] = project(img, (k & 1) ? box->x1 : box->x0, (k & 2) ? box->y1 : box->y0, (k & 4) ? box->z1 : box->z0);
        minX = std::min(minX, p[k].x), maxX = std::max(maxX, p[k].x);
        minY = std::min(minY, p[k].y), maxY = std::max(maxY, p[k].y);
        minW = std::min(minW, p[k].w), maxW = std::max(maxW, p[k].w);
    }
    // Wholly before the near plane (behind the eye), the GPU clips it all away.
    if (maxW < img->nearW * 0.99f - img->move) return true;
    if (!(minW > img->nearW * kNearSlack)) return false;
    // Wholly off the window, where no pixel centre lies.
    float gx, gy;
    guardAt(img, minW, &gx, &gy);
    if (maxX < -gx || minX > (float)img->width + gx || maxY < -gy || minY > (float)img->height + gy) return true;
    // The GPU lights a pixel only where its centre is inside a triangle: a
    // box whose rectangle (grown for the GPU's rounding) holds no centre
    // draws nothing, wherever it is.
    if (std::floor(maxX - 0.5f + kCentreSlack) < std::ceil(minX - 0.5f - kCentreSlack) ||
        std::floor(maxY - 0.5f + kCentreSlack) < std::ceil(minY - 0.5f - kCentreSlack)) {
        return true;
    }
    // Every pixel whose centre the box's rectangle could reach, with a pixel
    // to spare. Only the window's own pixels count for this view; one past
    // its side keeps the box when a later view may look past it (what lies
    // there is not in the image).
    int px0 = (int)std::floor(minX - 1.0f), px1 = (int)std::ceil(maxX + 1.0f);
    int py0 = (int)std::floor(minY - 1.0f), py1 = (int)std::ceil(maxY + 1.0f);
    if (px0 < 0 || py0 < 0 || px1 >= img->width || py1 >= img->height) {
        if (img->turn > 0.0f || img->move > 0.0f) return false;
        px0 = std::max(px0, 0), py0 = std::max(py0, 0);
        px1 = std::min(px1, img->width - 1), py1 = std::min(py1, img->height - 1);
    }
    // An occluder hides the box at a pixel when it is nearer by the depth
    // buffer's margin there: 1 / w above this.
    const float nearest = minW - depthMargin(img, minW);
    if (!(nearest > img->nearW)) return false;
    const float threshold = 1.0f / nearest;
    const int cx0 = px0 / OCCLUSION_CELL, cx1 = px1 / OCCLUSION_CELL;
    const int cy0 = py0 / OCCLUSION_CELL, cy1 = py1 / OCCLUSION_CELL;
    for (int cy = cy0; cy <= cy1; cy++) {
        for (int cx = cx0; cx <= cx1; cx++) {
            if (img->cellFar[cy * img->cellsX + cx] > threshold) continue;
            // Only some pixels of the cell are near enough: those the box reaches must be.
            const int x0 = std::max(px0, cx * OCCLUSION_CELL), x1 = std::min(px1, cx * OCCLUSION_CELL + 3);
            const int y0 = std::max(py0, cy * OCCLUSION_CELL), y1 = std::min(py1, cy * OCCLUSION_CELL + 3);
            for (int py = y0; py <= y1; py++) {
                const float* row = &img->inverse[(size_t)py * (size_t)img->width];
                for (int px = x0; px <= x1; px++) {
                    if (row[px] > threshold) continue;
                    // Open here. A face seen at a slant is a thin
                    // quadrilateral on screen and most of its rectangle lies
                    // outside it: it is kept only if its outline comes near
                    // an open pixel.
                    float outline[4][3];
                    if (!same || !faceOutline(p, same, outline)) return false;
                    if (insideOutline(outline, (float)px + 0.5f, (float)py + 0.5f)) return false;
                    return outlineCovered(img, outline, px0, px1, py0, py1, threshold);
                }
            }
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

// A diagonal of a box's x-z rectangle: a point on it and its normal (not unit).
static void diagonalOf(const QuadBox& b, int diagonal, float point[2], float normal[2])
{
    const float s = 1.0f / (float)QUAD_BOX_UNITS;
    const float x0 = b.lo[0] * s, x1 = b.hi[0] * s, z0 = b.lo[2] * s, z1 = b.hi[2] * s;
    point[0] = x0;
    point[1] = diagonal == 0 ? z0 : z1;
    const float dz = diagonal == 0 ? z1 - z0 : z0 - z1;
    normal[0] = dz;
    normal[1] = -(x1 - x0);
}

// Which diagonal an upright quad stands on (within a 64th of a block at
// every corner) and the side its winding faces; 0 for none.
static uint8_t slantOf(const float* v, const float origin[3], const QuadBox& b)
{
    const float e1[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
    const float e2[3] = {v[6] - v[3], v[7] - v[4], v[8] - v[5]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0f) || std::fabs(n[1]) > 1.0e-4f * len) return 0;
    for (int diagonal = 0; diagonal < 2; diagonal++) {
        float point[2], normal[2];
        diagonalOf(b, diagonal, point, normal);
        const float nl = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1]);
        if (!(nl > 0.0f)) return 0;
        bool on = true;
        for (int k = 0; k < 4 && on; k++) {
            const float dx = v[k * 3] - origin[0] - point[0], dz = v[k * 3 + 2] - origin[2] - point[1];
            on = std::fabs(normal[0] * dx + normal[1] * dz) <= nl / 64.0f;
        }
        if (!on) continue;
        const float side = normal[0] * n[0] + normal[1] * n[2];
        if (side == 0.0f) return 0;
        return (uint8_t)(1 + diagonal * 2 + (side > 0.0f ? 1 : 0));
    }
    return 0;
}

float QuadBox_slantAhead(const QuadBox* q, const float origin[3], const float eye[3])
{
    if (q->slant == 0) return 0.0f;
    float point[2], normal[2];
    diagonalOf(*q, (q->slant - 1) / 2, point, normal);
    const float nl = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1]);
    if (!(nl > 0.0f)) return 0.0f;
    const float d = (normal[0] * (eye[0] - origin[0] - point[0]) + normal[1] * (eye[2] - origin[2] - point[1])) / nl;
    return (q->slant - 1) % 2 ? d : -d;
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
        b.slant = b.group == FACE_GROUP_OTHER ? slantOf(v, origin, b) : 0;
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
