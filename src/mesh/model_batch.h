// Posed model parts turned into plain vertex arrays on the CPU, so that many
// models sharing a skin are drawn in one call instead of one call per part.
#pragma once
#include <cstdint>
#include <vector>

#include "mesh/matrix4.h"
#include "mesh/model_part.h"

// One vertex as the arrays hand it to OpenGL: position, normal, skin
// coordinates, colour (interleaved, in that order).
struct BatchVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};

// Appends the part's faces (when visible) placed by `model`, then by the
// part's pivot and its rotations about z, y and x, exactly as a draw of the
// part under that matrix places them; normals come out of unit length.
// With an eye (in the coordinates the model matrix leads to), the faces
// turned away from it are left out: for a box whose every face is opaque
// they never show, as its near faces cover them.
void ModelBatch_addPart(std::vector<BatchVertex>* out, const ModelPart* part, const Matrix4* model, const float* eye,
                        const float colour[4]);
// Whether every texel the part's faces sample has alpha above 0, in a skin
// of w x h RGBA pixels, rows from the top.
bool ModelBatch_isOpaque(const ModelPart* part, const uint8_t* rgba, int w, int h);
