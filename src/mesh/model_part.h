// One textured box of a box model: its six faces in model space (1 unit = 1/16
// block, y down, skin coordinates of a 64 x 32 skin), its pivot and its pose.
// The geometry is built here; drawing it (a display list) is render/'s.
#pragma once
#include <cstdint>

struct ModelVertex {
    float x, y, z;
    float u, v;  // already divided by the skin's size
};

struct ModelPolygon {
    ModelVertex v[4];
};

enum { MODEL_PART_POLYGONS = 6 };

struct ModelPart {
    ModelPolygon polygons[MODEL_PART_POLYGONS];
    float x, y, z;           // pivot, applied before the rotations
    float xRot, yRot, zRot;  // radians
    int32_t xTexOffs, yTexOffs;
    uint32_t list;  // display list, 0 until compiled
    uint8_t compiled;
    uint8_t visible;
    uint8_t mirror;  // set before adding the box
};

// Pivot and pose 0, not compiled, visible, not mirrored.
void ModelPart_init(ModelPart* part, int32_t xTexOffs, int32_t yTexOffs);
// The box from (x0, y0, z0) of size w x h x d, grown by g on every side.
void ModelPart_addBox(ModelPart* part, float x0, float y0, float z0, int32_t w, int32_t h, int32_t d, float g = 0.0f);
void ModelPart_setPos(ModelPart* part, float x, float y, float z);
// The face normal of a polygon from its first three vertices (as drawn).
void ModelPolygon_normal(const ModelPolygon* polygon, float* nx, float* ny, float* nz);
