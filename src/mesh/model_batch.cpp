// The CPU half of batched model drawing: a part's pose as a matrix, and its
// 24 corners and six face normals carried through it.
#include "mesh/model_batch.h"

#include <algorithm>
#include <cmath>

static const float kDegreesPerRadian = 57.295776f;

// The part's own placement, in the order a draw of the part applies it.
static void partMatrix(const ModelPart* part, const Matrix4* model, Matrix4* out)
{
    *out = *model;
    if (part->x != 0.0f || part->y != 0.0f || part->z != 0.0f) Matrix4_translate(out, part->x, part->y, part->z);
    if (part->zRot != 0.0f) Matrix4_rotate(out, part->zRot * kDegreesPerRadian, 0.0f, 0.0f, 1.0f);
    if (part->yRot != 0.0f) Matrix4_rotate(out, part->yRot * kDegreesPerRadian, 0.0f, 1.0f, 0.0f);
    if (part->xRot != 0.0f) Matrix4_rotate(out, part->xRot * kDegreesPerRadian, 1.0f, 0.0f, 0.0f);
}

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The face's plane has the eye and the box's middle on the same side.
static bool facesAway(const float corner[3], const float normal[3], const float middle[3], const float* eye)
{
    const float toEye[3] = {eye[0] - corner[0], eye[1] - corner[1], eye[2] - corner[2]};
    const float toMiddle[3] = {middle[0] - corner[0], middle[1] - corner[1], middle[2] - corner[2]};
    const float e = dot3(toEye, normal), c = dot3(toMiddle, normal);
    return (e > 0.0f && c > 0.0f) || (e < 0.0f && c < 0.0f);
}

void ModelBatch_addPart(std::vector<BatchVertex>* out, const ModelPart* part, const Matrix4* model, const float* eye,
                        const float colour[4])
{
    if (!part->visible) return;
    Matrix4 m;
    partMatrix(part, model, &m);
    float p[MODEL_PART_POLYGONS][4][3];
    float middle[3] = {0.0f, 0.0f, 0.0f};
    for (int f = 0; f < MODEL_PART_POLYGONS; f++)
        for (int k = 0; k < 4; k++) {
            const ModelVertex& v = part->polygons[f].v[k];
            Matrix4_transformPoint(&m, v.x, v.y, v.z, p[f][k]);
            for (int c = 0; c < 3; c++) middle[c] += p[f][k][c];
        }
    for (float& c : middle) c /= (float)(MODEL_PART_POLYGONS * 4);  // each corner counts three times
    if (eye) {
        // With the eye inside the box, or so near that the near plane may cut
        // its near faces open, every face may show.
        float reach = 0.0f;
        for (int k = 0; k < 4; k++)
            for (int f = 0; f < MODEL_PART_POLYGONS; f++) {
                const float d[3] = {p[f][k][0] - middle[0], p[f][k][1] - middle[1], p[f][k][2] - middle[2]};
                reach = std::fmax(reach, dot3(d, d));
            }
        const float e[3] = {eye[0] - middle[0], eye[1] - middle[1], eye[2] - middle[2]};
        const float margin = std::sqrt(reach) + 0.1f;
        if (dot3(e, e) < margin * margin) eye = nullptr;
    }
    for (int f = 0; f < MODEL_PART_POLYGONS; f++) {
        const ModelPolygon& poly = part->polygons[f];
        // The scales in a model's placement are +-1 and uniform ones, so the
        // matrix itself turns normals the right way; only the length needs fixing.
        float n[3];
        ModelPolygon_normal(&poly, &n[0], &n[1], &n[2]);
        float tn[3];
        Matrix4_transformDirection(&m, n[0], n[1], n[2], tn);
        const float len = std::sqrt(dot3(tn, tn));
        if (len > 0.0f) {
            tn[0] /= len;
            tn[1] /= len;
            tn[2] /= len;
        }
        if (eye && facesAway(p[f][0], tn, middle, eye)) continue;
        for (int k = 0; k < 4; k++) {
            const ModelVertex& v = poly.v[k];
            out->push_back(BatchVertex{p[f][k][0], p[f][k][1], p[f][k][2], tn[0], tn[1], tn[2], v.u, v.v, colour[0],
                                       colour[1], colour[2], colour[3]});
        }
    }
}

bool ModelBatch_isOpaque(const ModelPart* part, const uint8_t* rgba, int w, int h)
{
    for (const ModelPolygon& poly : part->polygons) {
        float u0 = 1.0f, v0 = 1.0f, u1 = 0.0f, v1 = 0.0f;
        for (const ModelVertex& v : poly.v) {
            u0 = std::fmin(u0, v.u), u1 = std::fmax(u1, v.u);
            v0 = std::fmin(v0, v.v), v1 = std::fmax(v1, v.v);
        }
        // Every texel the rectangle touches, edges included: a little more
        // than nearest sampling can reach.
        const int x0 = std::max(0, (int)std::floor(u0 * (float)w)), x1 = std::min(w - 1, (int)std::floor(u1 * (float)w));
        const int y0 = std::max(0, (int)std::floor(v0 * (float)h)), y1 = std::min(h - 1, (int)std::floor(v1 * (float)h));
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (rgba[((size_t)y * (size_t)w + (size_t)x) * 4 + 3] == 0) return false;
    }
    return true;
}
