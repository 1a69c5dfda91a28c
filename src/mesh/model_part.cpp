// Box geometry of the model parts: corners, the six faces with their skin
// rectangles pulled 0.1 pixel inward, and mirroring that keeps the winding.
#include "mesh/model_part.h"

#include <cmath>

void ModelPart_init(ModelPart* part, int32_t xTexOffs, int32_t yTexOffs)
{
    *part = ModelPart{};
    part->xTexOffs = xTexOffs;
    part->yTexOffs = yTexOffs;
    part->visible = 1;
}

void ModelPart_setPos(ModelPart* part, float x, float y, float z)
{
    part->x = x;
    part->y = y;
    part->z = z;
}

struct Corner {
    float x, y, z;
};

// One face: its four corners get (ub, va), (ua, va), (ua, vb), (ub, vb) of the
// skin rectangle, in pixels relative to the part's texture offset.
static void face(ModelPart* part, ModelPolygon* p, Corner a, Corner b, Corner c, Corner d, int ua, int va, int ub,
                 int vb)
{
    const float u0 = (float)(part->xTexOffs + ua) / 64.0f + 0.0015625f;
    const float u1 = (float)(part->xTexOffs + ub) / 64.0f - 0.0015625f;
    const float v0 = (float)(part->yTexOffs + va) / 32.0f + 0.003125f;
    const float v1 = (float)(part->yTexOffs + vb) / 32.0f - 0.003125f;
    const Corner corners[4] = {a, b, c, d};
    const float us[4] = {u1, u0, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; i++) p->v[i] = ModelVertex{corners[i].x, corners[i].y, corners[i].z, us[i], vs[i]};
}

void ModelPart_addBox(ModelPart* part, float x0, float y0, float z0, int32_t w, int32_t h, int32_t d, float g)
{
    float x1 = x0 + (float)w + g, y1 = y0 + (float)h + g, z1 = z0 + (float)d + g;
    x0 -= g;
    y0 -= g;
    z0 -= g;
    if (part->mirror) {
        float t = x0;
        x0 = x1;
        x1 = t;
    }
    const Corner u0{x0, y0, z0}, u1{x1, y0, z0}, u2{x1, y1, z0}, u3{x0, y1, z0};
    const Corner l0{x0, y0, z1}, l1{x1, y0, z1}, l2{x1, y1, z1}, l3{x0, y1, z1};
    ModelPolygon* p = part->polygons;
    face(part, &p[0], l1, u1, u2, l2, d + w, d, d + w + d, d + h);
    face(part, &p[1], u0, l0, l3, u3, 0, d, d, d + h);
    face(part, &p[2], l1, l0, u0, u1, d, 0, d + w, d);
    face(part, &p[3], u2, u3, l3, l2, d + w, 0, d + w + w, d);
    face(part, &p[4], u1, u0, u3, u2, d, d, d + w, d + h);
    face(part, &p[5], l0, l1, l2, l3, d + w + d, d, d + w + d + w, d + h);
    if (part->mirror) {
        // Exchanging x0 and x1 turned every face over: reverse the corners to
        // keep the faces front-facing.
        for (ModelPolygon& poly : part->polygons) {
            ModelVertex t = poly.v[0];
            poly.v[0] = poly.v[3];
            poly.v[3] = t;
            t = poly.v[1];
            poly.v[1] = poly.v[2];
            poly.v[2] = t;
        }
    }
}

static void normalise(float* x, float* y, float* z)
{
    float len = std::sqrt(*x * *x + *y * *y + *z * *z);
    if (len > 0.0f) {
        *x /= len;
        *y /= len;
        *z /= len;
    }
}

void ModelPolygon_normal(const ModelPolygon* polygon, float* nx, float* ny, float* nz)
{
    const ModelVertex &p0 = polygon->v[0], &p1 = polygon->v[1], &p2 = polygon->v[2];
    float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    float bx = p1.x - p2.x, by = p1.y - p2.y, bz = p1.z - p2.z;
    normalise(&ax, &ay, &az);
    normalise(&bx, &by, &bz);
    *nx = ay * bz - az * by;
    *ny = az * bx - ax * bz;
    *nz = ax * by - ay * bx;
    normalise(nx, ny, nz);
}
