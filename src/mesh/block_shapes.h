// Block shapes: the quads of cubes, slabs, liquids and cross-shaped plants,
// the face culling between neighbours and the two-light shading. Everything
// records into a Tessellator; nothing here calls OpenGL.
#pragma once
#include <cstdint>

struct BlockType;
struct Level;
struct Tessellator;

// How each block is drawn, kept here beside the block table so that the
// world's records carry no drawing. A null hook is skipped by the caller.
typedef bool (*BlockRenderFn)(const BlockType* type, Level* level, int x, int y, int z, Tessellator* t);
typedef bool (*BlockShouldRenderFaceFn)(const BlockType* type, Level* level, int x, int y, int z, int face);
typedef void (*BlockRenderFaceFn)(const BlockType* type, Tessellator* t, int x, int y, int z, int face);
typedef void (*BlockRenderAloneFn)(const BlockType* type, Tessellator* t);

struct BlockShape {
    BlockRenderFn render;                      // the block in the level, with its culled faces
    BlockShouldRenderFaceFn shouldRenderFace;  // whether the face toward a neighbour shows
    BlockRenderFaceFn renderFace;              // one face at a cell
    BlockRenderAloneFn renderAsEntity;         // a dropped item or the hand's block
    BlockRenderAloneFn renderPreview;          // the hotbar and the block grid
};

// Fills the shape of every block in the table and notes which ids are
// opaque. Call after the block table is complete.
void BlockShapes_install();

// The shape of a block, or null (air, ids without a block, before the install).
const BlockShape* BlockShape_of(const BlockType* type);

// One quad of the face of box (x0..x1, y0..y1, z0..z1) with atlas tile `tile`.
// boundY0 and boundY1 are the block's own y bounds (they pick a slab's half of
// its side tile). An invalid face emits nothing.
void Block_emitFace(int tile, Tessellator* t, int face, float x0, float x1, float y0, float y1, float z0, float z1,
                    float boundY0, float boundY1);
// The four quads of a plant standing in the cell whose corner is (x, y, z).
void Block_emitCross(int tile, Tessellator* t, float x, float y, float z);

// Hooks.
bool Block_renderCube(const BlockType* type, Level* level, int x, int y, int z, Tessellator* t);
bool Block_renderCross(const BlockType* type, Level* level, int x, int y, int z, Tessellator* t);
void Block_renderFace(const BlockType* type, Tessellator* t, int x, int y, int z, int face);
void Block_renderFaceWithTexture(const BlockType* type, Tessellator* t, int x, int y, int z, int face, int tile);
void Block_renderLiquidFace(const BlockType* type, Tessellator* t, int x, int y, int z, int face);
bool Block_shouldRenderFaceDefault(const BlockType* type, Level* level, int x, int y, int z, int face);
bool Liquid_shouldRenderFace(const BlockType* type, Level* level, int x, int y, int z, int face);
bool Glass_shouldRenderFace(const BlockType* type, Level* level, int x, int y, int z, int face);
bool Slab_shouldRenderFace(const BlockType* type, Level* level, int x, int y, int z, int face);

// Records every block of the range x0..x1-1, y0..y1-1, z0..z1-1 whose render
// layer is `pass` (x outermost, z innermost). Returns whether anything was
// emitted; *otherLayerSeen tells whether a block of the other layer is there.
bool BlockShapes_tessellateRange(Level* level, Tessellator* t, int x0, int y0, int z0, int x1, int y1, int z1, int pass,
                                 bool* otherLayerSeen);
