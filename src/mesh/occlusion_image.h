// A depth image of the opaque faces near the eye, drawn on the CPU, and a
// conservative test of whether a box is hidden behind them.
//
// Each window pixel keeps the nearest inverse depth (1 / distance along the
// view axis) of the occluders covering its centre, 0 where none does; cells
// of 4 x 4 pixels keep the farthest of their pixels, so most tests read a
// cell and only the cells at a box's edge or at a silhouette read pixels. A
// pixel centre counts as covered only when it lies inside a face by a margin,
// so the GPU covers it too. Rows can be drawn in bands by separate threads.
#pragma once
#include <cstdint>

#include "world/aabb.h"

struct Tessellator;

enum { OCCLUSION_CELL = 4 };

struct OcclusionImage {
    int32_t width, height;   // window pixels
    int32_t cellsX, cellsY;  // (width + 3) / 4, (height + 3) / 4
    float clip[16];          // projection x model-view, column-major
    float nearW;             // the near plane's distance
    float depthStep;         // the depth buffer's resolution: 2^-bits
    // The pixels a point at the window's side moves per radian of turn on
    // each axis, and what a later view may differ by (OcclusionImage_allowFor):
    // its turn and the eye's move.
    float edgeX, edgeY;
    float turn, move;
    float* inverse;          // per pixel (row 0 at the bottom): nearest 1 / w, 0 for none
    float* cellFar;          // per cell: the smallest of its pixels' (set by OcclusionImage_finishRows)
    int32_t capacity;        // pixels allocated
};

// Sets the view and empties the image (allocating it for a new size). False
// when no memory could be had (the image then hides nothing).
bool OcclusionImage_begin(OcclusionImage* img, const float proj[16], const float mv[16], int width, int height,
                          float nearW, int depthBits);
void OcclusionImage_free(OcclusionImage* img);
// What is hidden may also be left out of a later view: one turned by up to
// `turn` (in its rotation's entries) with the eye moved up to `move` blocks.
// A box off the window or behind the eye is then hidden only when it stays
// so in every such view. begin allows for none.
void OcclusionImage_allowFor(OcclusionImage* img, float turn, float move);

// Draws an opaque quad facing the eye (corners in order round it) into the
// cell rows [row0, row1). A quad with a corner at or before the near plane
// is left out.
void OcclusionImage_drawQuad(OcclusionImage* img, const float corners[4][3], int row0, int row1);

// The same in two steps, for drawing one quad into bands on several
// threads: its edges and extent worked out once (false: nothing to draw),
// then drawn into cell rows [row0, row1).
struct OccluderQuad {
    float edges[4][3];    // a * x + b * y + c >= 0 inside, c less the margin
    float inverse[3];     // 1 / w = i0 * x + i1 * y + i2 over the face
    int16_t x0, x1, y0, y1;  // the pixels it may cover
};
bool OcclusionImage_setUpQuad(const OcclusionImage* img, const float corners[4][3], OccluderQuad* out);
void OcclusionImage_drawSetUp(OcclusionImage* img, const OccluderQuad* q, int row0, int row1);
// After drawing: the cells' farthest depths for cell rows [row0, row1).
void OcclusionImage_finishRows(OcclusionImage* img, int row0, int row1);

// True only when the box cannot own a pixel: it lies wholly before the near
// plane or wholly off the window (by the allowance), its rectangle on screen
// holds no pixel centre, or every pixel it could touch holds an occluder
// nearer than the box's nearest point (for a flat box, the pixels whose
// centre is within a twentieth of a pixel of its outline on screen; for
// others, its rectangle and a pixel around; of those, the window's own).
// Otherwise a box reaching the near plane is never hidden, nor, while a
// later view is allowed for, one reaching the window's edge.
bool OcclusionImage_boxHidden(const OcclusionImage* img, const AABB* box);

// What the image needs to know of each quad of a chunk list: its box
// (relative to the chunk's origin, in 1/128 blocks, rounded outwards) and
// whether it can hide others. Occluders are flat, facing one axis, and
// textured from a tile every pixel of which is opaque.
struct QuadBox {
    int16_t lo[3], hi[3];
    uint8_t group;     // face group (mesh/face_groups.h); FACE_GROUP_OTHER never occludes
    uint8_t occludes;  // 1: may be drawn into the image
    // An upright quad of FACE_GROUP_OTHER (a plant's) standing on a diagonal
    // of its box: 1 + 2 * diagonal + side (QuadBox_slantAhead), 0 for any other.
    uint8_t slant;
};
enum { QUAD_BOX_UNITS = 128 };

// Measures the t's quads; tileOpaque[i] says tile i of the 16 x 16 terrain
// atlas is opaque in every pixel (null: no quad occludes).
void QuadBox_measure(const Tessellator* t, const float origin[3], const uint8_t* tileOpaque, QuadBox* out);
// The same from separate arrays of positions and texture coordinates.
void QuadBox_measureArrays(const float* positions, const float* texCoords, int quads, const float origin[3],
                           const uint8_t* tileOpaque, QuadBox* out);
// The box in level coordinates.
AABB QuadBox_toAABB(const QuadBox* q, const float origin[3]);
// For a slanted quad, how far the eye is on the side it faces (negative: on
// the back), from the diagonal of its box; that lies within a 64th of a
// block of the quad at its ends, so this is that close only for an eye near
// the quad.
float QuadBox_slantAhead(const QuadBox* q, const float origin[3], const float eye[3]);
// The four corners of an occluder's face, wound so that it faces its group's
// direction.
void QuadBox_corners(const QuadBox* q, const float origin[3], float corners[4][3]);
