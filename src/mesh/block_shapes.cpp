// Block tessellation: face quads with their texture coordinates, culling
// against neighbours, one brightness per face, liquids seen from both sides
// and the crossed quads of plants.
#include "mesh/block_shapes.h"

#include <cstddef>

#include "base/math_tables.h"
#include "mesh/tessellator.h"
#include "world/block.h"
#include "world/level.h"

// Which ids hide their neighbours' faces, taken from the table's isOpaque
// hooks when the shapes are installed: the same answer as Level_isSolidTile
// without a call and a hook per neighbour (compiling chunks asks it six times
// per block).
static bool solidIds[BLOCK_TABLE_SIZE];
// Each block's drawing hooks, filled by BlockShapes_install.
static BlockShape shapes[BLOCK_TABLE_SIZE];
// Tells a filled entry of shapes from one whose id has no block type; BlockShape_of answers null
// for the latter.
static bool shapeInstalled[BLOCK_TABLE_SIZE];

// The unsigned casts turn negative coordinates into huge values, so one comparison checks both
// ends. Here depth is the vertical size and height runs along z; cells are stored x fastest, then
// z, then y. Outside the level the answer is 0, the same as an empty cell.
static inline int tileAt(const Level* level, int x, int y, int z)
{
    if ((unsigned)x >= (unsigned)level->width || (unsigned)y >= (unsigned)level->depth ||
        (unsigned)z >= (unsigned)level->height) {
        return 0;
    }
    return level->blocks[((size_t)y * (size_t)level->height + (size_t)z) * (size_t)level->width + (size_t)x];
}

// Cells outside the level read as id 0, which BlockShapes_install keeps non-solid, so faces on the
// level's border count as open. Until the install has run, nothing is solid.
static inline bool solidAt(const Level* level, int x, int y, int z)
{
    return solidIds[tileAt(level, x, y, z)];
}

// Level_getBrightness: 0.6 below the column's light depth inside the level, else 1.0.
static inline float brightnessAt(const Level* level, int x, int y, int z)
{
    if ((unsigned)x >= (unsigned)level->width || (unsigned)y >= (unsigned)level->depth ||
        (unsigned)z >= (unsigned)level->height) {
        return 1.0f;
    }
    return y < level->lightDepths[z * level->width + x] ? 0.6f : 1.0f;
}

// The four corners of a face in emission order: position and which of
// uMin/uMax and vMin/vMax each takes.
struct FaceCorner {
    float x, y, z;
    // Flags instead of coordinates let the same corners serve any tile rectangle, cropped or
    // whole.
    bool uHigh, vHigh;
};

// Faces 0 and 1 are the bottom and top, 2 and 3 the low and high z sides, 4 and 5 the low and high
// x sides. The masks in openFaces and the rows of faceOffsets must keep this numbering. Any other
// face returns false and leaves c unset.
static bool faceCorners(int face, float x0, float x1, float y0, float y1, float z0, float z1, FaceCorner c[4])
{
    switch (face) {
    case 0:
        c[0] = {x0, y0, z1, false, true};
        c[1] = {x0, y0, z0, false, false};
        c[2] = {x1, y0, z0, true, false};
        c[3] = {x1, y0, z1, true, true};
        return true;
    case 1:
        c[0] = {x1, y1, z1, true, true};
        c[1] = {x1, y1, z0, true, false};
        c[2] = {x0, y1, z0, false, false};
        c[3] = {x0, y1, z1, false, true};
        return true;
    case 2:
        c[0] = {x0, y1, z0, true, false};
        c[1] = {x1, y1, z0, false, false};
        c[2] = {x1, y0, z0, false, true};
        c[3] = {x0, y0, z0, true, true};
        return true;
    case 3:
        c[0] = {x0, y1, z1, false, false};
        c[1] = {x0, y0, z1, false, true};
        c[2] = {x1, y0, z1, true, true};
        c[3] = {x1, y1, z1, true, false};
        return true;
    case 4:
        c[0] = {x0, y1, z1, true, false};
        c[1] = {x0, y1, z0, false, false};
        c[2] = {x0, y0, z0, false, true};
        c[3] = {x0, y0, z1, true, true};
        return true;
    case 5:
        c[0] = {x1, y0, z1, false, true};
        c[1] = {x1, y0, z0, true, true};
        c[2] = {x1, y1, z0, true, false};
        c[3] = {x1, y1, z1, false, false};
        return true;
    default: return false;
    }
}

// Reversing the walk flips the winding, while each corner keeps its own texture corner, so the
// image stays in place on the face.
static void emitCorners(Tessellator* t, const FaceCorner c[4], float uMin, float uMax, float vMin, float vMax,
                        bool reversed)
{
    for (int i = 0; i < 4; i++) {
        const FaceCorner& k = c[reversed ? 3 - i : i];
        Tessellator_vertexUV(t, k.x, k.y, k.z, k.uHigh ? uMax : uMin, k.vHigh ? vMax : vMin);
    }
}

void Block_emitFace(int tile, Tessellator* t, int face, float x0, float x1, float y0, float y1, float z0, float z1,
                    float boundY0, float boundY1)
{
    FaceCorner c[4];
    if (!faceCorners(face, x0, x1, y0, y1, z0, z1, c)) return;
    // The atlas is 256 pixels wide with 16 tiles to a row. Tile 18 is column 2, row 1, so u runs
    // from 32/256 to 47.99/256; stopping at 15.99 instead of 16 keeps the edge out of the next
    // tile.
    int col = tile % 16, row = tile / 16;
    float uMin = (float)(col * 16) / 256.0f;
    float uMax = ((float)(col * 16) + 15.99f) / 256.0f;
    float vMin = (float)(row * 16) / 256.0f;
    float vMax = ((float)(row * 16) + 15.99f) / 256.0f;
    // A side of a block within its cell shows the matching part of the tile
    // (a slab its upper half); liquids and the crack tiles are left alone.
    if (face >= 2 && boundY0 >= 0.0f && boundY1 <= 1.0f && tile < 240) {
        vMin = (boundY0 * 15.99f + (float)(row * 16)) / 256.0f;
        vMax = (boundY1 * 15.99f + (float)(row * 16)) / 256.0f;
    }
    emitCorners(t, c, uMin, uMax, vMin, vMax, false);
}

// The vertical bounds go in twice: added to y they place the face, and unshifted they choose the
// part of the tile it shows.
void Block_renderFaceWithTexture(const BlockType* type, Tessellator* t, int x, int y, int z, int face, int tile)
{
    Block_emitFace(tile, t, face, (float)x + type->x0, (float)x + type->x1, (float)y + type->y0, (float)y + type->y1,
                   (float)z + type->z0, (float)z + type->z1, type->y0, type->y1);
}

void Block_renderFace(const BlockType* type, Tessellator* t, int x, int y, int z, int face)
{
    Block_renderFaceWithTexture(type, t, x, y, z, face, type->getTexture(type, face));
}

void Block_renderLiquidFace(const BlockType* type, Tessellator* t, int x, int y, int z, int face)
{
    Block_renderFace(type, t, x, y, z, face);
    // The same corners backwards, so the surface shows from inside the liquid too.
    FaceCorner c[4];
    if (!faceCorners(face, (float)x + type->x0, (float)x + type->x1, (float)y + type->y0, (float)y + type->y1,
                     (float)z + type->z0, (float)z + type->z1, c)) {
        return;
    }
    int tile = type->getTexture(type, face);
    // A tile is 1/16 = 0.0625 of the atlas, and the span is kept slightly smaller. This back side
    // takes the whole tile, without the cropping by bounds that Block_emitFace can do.
    float uMin = (float)(tile % 16) * 0.0625f;
    float vMin = (float)(tile / 16) * 0.0625f;
    emitCorners(t, c, uMin, uMin + 0.0624375f, vMin, vMin + 0.0624375f, true);
}

// Bit f set: face f of the block at (x, y, z) has no solid neighbour.
static inline unsigned openFaces(const Level* level, int x, int y, int z)
{
    const int w = level->width, h = level->height, d = level->depth;
    // Only a block with a neighbour on all six sides may use the raw pointer steps below; one on
    // the border would read a wrong cell or leave the array.
    if (x > 0 && y > 0 && z > 0 && x < w - 1 && y < d - 1 && z < h - 1) {
        // Inside the level: the six neighbours straight from the array.
        const uint8_t* p = &level->blocks[((size_t)y * (size_t)h + (size_t)z) * (size_t)w + (size_t)x];
        const size_t layer = (size_t)w * (size_t)h;
        // Bit order follows the face numbers: below, above, low z, high z, low x, high x. It must
        // give the same mask as the loop below, or blocks at the border would be culled
        // differently.
        return (unsigned)!solidIds[p[-(ptrdiff_t)layer]] | (unsigned)!solidIds[p[layer]] << 1 |
               (unsigned)!solidIds[p[-w]] << 2 | (unsigned)!solidIds[p[w]] << 3 | (unsigned)!solidIds[p[-1]] << 4 |
               (unsigned)!solidIds[p[1]] << 5;
    }
    unsigned mask = 0;
    for (int face = 0; face < 6; face++) {
        if (!solidAt(level, x + faceOffsets[face][0], y + faceOffsets[face][1], z + faceOffsets[face][2])) {
            mask |= 1u << face;
        }
    }
    return mask;
}

// The cube with its culling rule. Default-culled blocks test their neighbours
// here directly instead of through the hook, which gives the same answer.
static inline bool renderCube(const BlockType* type, Level* level, int x, int y, int z, Tessellator* t)
{
    unsigned shown = 0;
    const BlockShape* shape = &shapes[type->id];
    if (shape->shouldRenderFace == Block_shouldRenderFaceDefault) {
        // openFaces repeats the rule of Block_shouldRenderFaceDefault, so a change to one has to
        // be made in the other.
        shown = openFaces(level, x, y, z);
    } else {
        for (int face = 0; face < 6; face++) {
            int nx = x + faceOffsets[face][0], ny = y + faceOffsets[face][1], nz = z + faceOffsets[face][2];
            // The hook receives the neighbour's cell, not the block's own.
            if (shape->shouldRenderFace(type, level, nx, ny, nz, face)) shown |= 1u << face;
        }
    }
    // A fully enclosed block reports false, so it does not count as something emitted in
    // BlockShapes_tessellateRange.
    if (!shown) return false;
    for (int face = 0; face < 6; face++) {
        if (!(shown & (1u << face))) continue;
        int nx = x + faceOffsets[face][0], ny = y + faceOffsets[face][1], nz = z + faceOffsets[face][2];
        // Lava glows: far above 1, the colour saturates whatever the light.
        float b = type->liquidType == LIQUID_LAVA ? 100.0f : brightnessAt(level, nx, ny, nz);
        // Light comes from the cell the face looks into, times a fixed shade per direction: a
        // shade of 0.5 facing a dark cell gives 0.6 * 0.5 = 0.3. The colour has to be set before
        // renderFace emits the corners.
        float k = b * faceShades[face];
        Tessellator_color(t, k, k, k);
        shape->renderFace(type, t, x, y, z, face);
    }
    return true;
}

// This is the function stored in the shape table, and BlockShapes_tessellateRange compares against
// its address to call the inline version directly.
bool Block_renderCube(const BlockType* type, Level* level, int x, int y, int z, Tessellator* t)
{
    return renderCube(type, level, x, y, z, t);
}

// Emits two upright planes crossing at the cell's centre, each as two quads with opposite winding
// so that it has a front on both sides: 16 vertices in all. The caller sets the colour beforehand.
void Block_emitCross(int tile, Tessellator* t, float x, float y, float z)
{
    int col = tile % 16, row = tile / 16;
    float uMin = (float)(col * 16) / 256.0f;
    float uMax = ((float)(col * 16) + 15.99f) / 256.0f;
    float vMin = (float)(row * 16) / 256.0f;
    float vMax = ((float)(row * 16) + 15.99f) / 256.0f;
    float cx = x + 0.5f, cz = z + 0.5f;
    float bottom = y, top = y + 1.0f;
    for (int i = 0; i < 2; i++) {
        float a = (float)i * 3.1415927f * 0.5f + 0.7853982f;  // 45 and 135 degrees
        // Half the sine of 45 degrees is about 0.354, so the planes run from 0.146 to 0.854 across
        // the cell and stay inside it.
        float dx = Math_sin(a) * 0.5f, dz = Math_cos(a) * 0.5f;
        float px = cx - dx, pz = cz - dz, qx = cx + dx, qz = cz + dz;
        Tessellator_vertexUV(t, px, top, pz, uMax, vMin);
        Tessellator_vertexUV(t, qx, top, qz, uMin, vMin);
        Tessellator_vertexUV(t, qx, bottom, qz, uMin, vMax);
        Tessellator_vertexUV(t, px, bottom, pz, uMax, vMax);
        // The other side of the same plane. The u ends are swapped along with the corners, so the
        // picture is not mirrored when seen from behind.
        Tessellator_vertexUV(t, qx, top, qz, uMax, vMin);
        Tessellator_vertexUV(t, px, top, pz, uMin, vMin);
        Tessellator_vertexUV(t, px, bottom, pz, uMin, vMax);
        Tessellator_vertexUV(t, qx, bottom, qz, uMax, vMax);
    }
}

bool Block_renderCross(const BlockType* type, Level* level, int x, int y, int z, Tessellator* t)
{
    // Plants take their own cell's light, with no face shade.
    float b = brightnessAt(level, x, y, z);
    Tessellator_color(t, b, b, b);
    Block_emitCross((int)type->textureId, t, (float)x, (float)y, (float)z);
    // Neighbours are not consulted, so a plant is drawn, and reported as drawn, even when
    // enclosed.
    return true;
}

// The coordinates are the neighbour's, as in the other culling hooks. renderCube recognises this
// function by its address and takes the faster path.
bool Block_shouldRenderFaceDefault(const BlockType* type, Level* level, int x, int y, int z, int face)
{
    return !solidAt(level, x, y, z);
}

bool Glass_shouldRenderFace(const BlockType* type, Level* level, int x, int y, int z, int face)
{
    // Touching glass blocks drop the faces between them, so a wall of glass shows no inner panes.
    if (tileAt(level, x, y, z) == (int)type->id) return false;
    return !solidAt(level, x, y, z);
}

bool Slab_shouldRenderFace(const BlockType* type, Level* level, int x, int y, int z, int face)
{
    // The top is drawn even with a solid block above, since the top of a slab can lie below that
    // block and still be seen from the side.
    if (face == 1) return true;
    if (solidAt(level, x, y, z)) return false;
    // Neighbours of the same kind at the sides hide the shared face. The bottom is exempt: a
    // non-solid slab in the cell below does not hide it.
    if (face != 0 && tileAt(level, x, y, z) == (int)type->id) return false;
    return true;
}

bool Liquid_shouldRenderFace(const BlockType* type, Level* level, int x, int y, int z, int face)
{
    // Liquid shows no faces towards the sides or the bottom of the level. The upper end is left
    // out of the test on purpose of the result: there tileAt gives 0 and the surface is drawn.
    if (x < 0 || y < 0 || z < 0 || x >= level->width || z >= level->height) return false;
    int id = tileAt(level, x, y, z);
    // The moving and the still form count as one liquid, so no face appears where they meet.
    if (id == (int)type->movingId || id == (int)type->stillId) return false;
    // A surface under a solid block is still drawn when one of the four cells around that block
    // has id 0, since it can be seen through the gap. Cells outside the level read as 0 and count
    // too.
    if (face == 1 && (tileAt(level, x - 1, y, z) == 0 || tileAt(level, x + 1, y, z) == 0 ||
                      tileAt(level, x, y, z - 1) == 0 || tileAt(level, x, y, z + 1) == 0)) {
        return true;
    }
    return !solidAt(level, x, y, z);
}

// Draws all six faces at the origin in a batch of its own. No colour is set, so the caller's
// applies, and one normal serves the whole cube.
static void renderCubeAsEntity(const BlockType* type, Tessellator* t)
{
    Tessellator_begin(t);
    for (int face = 0; face < 6; face++) shapes[type->id].renderFace(type, t, 0, 0, 0, face);
    Tessellator_setNormal(-1.0f, 0.0f, 0.0f);
    Tessellator_end(t);
}

// The plant is shifted up by 0.4 and back by 0.3 in z, and both planes share an upward normal.
static void renderCrossAsEntity(const BlockType* type, Tessellator* t)
{
    Tessellator_setNormal(0.0f, 1.0f, 0.0f);
    Tessellator_begin(t);
    Block_emitCross((int)type->textureId, t, 0.0f, 0.4f, -0.3f);
    Tessellator_end(t);
}

// Opens no batch, unlike the entity form, so the caller must wrap it in Tessellator_begin and
// Tessellator_end. The block sits in cell x = -2, and with no level to light it only the face
// shades apply.
static void renderCubePreview(const BlockType* type, Tessellator* t)
{
    for (int face = 0; face < 6; face++) {
        Tessellator_color(t, faceShades[face], faceShades[face], faceShades[face]);
        shapes[type->id].renderFace(type, t, -2, 0, 0, face);
    }
}

// Uses the same cell and the same caller-owned batch as the cube preview, in full white because
// plants have no face shades.
static void renderCrossPreview(const BlockType* type, Tessellator* t)
{
    Tessellator_color(t, 1.0f, 1.0f, 1.0f);
    Block_emitCross((int)type->textureId, t, -2.0f, 0.0f, 0.0f);
}

// The upper bounds are exclusive, and cells outside the level are skipped as id 0. Returns whether
// this pass emitted anything; otherLayerSeen may be null.
bool BlockShapes_tessellateRange(Level* level, Tessellator* t, int x0, int y0, int z0, int x1, int y1, int z1, int pass,
                                 bool* otherLayerSeen)
{
    bool emitted = false;
    bool other = false;
    for (int x = x0; x < x1; x++) {
        for (int y = y0; y < y1; y++) {
            for (int z = z0; z < z1; z++) {
                int id = tileAt(level, x, y, z);
                if (id == 0) continue;
                const BlockType* type = blockTypes[id];
                if (!type) continue;
                // Noted before any culling, so otherLayerSeen can be true even when the other pass
                // then finds every such block hidden.
                if ((int)type->renderLayer != pass) {
                    other = true;
                    continue;
                }
                BlockRenderFn render = shapes[id].render;
                if (render == Block_renderCube) {
                    if (renderCube(type, level, x, y, z, t)) emitted = true;
                } else if (render && render(type, level, x, y, z, t)) {
                    emitted = true;
                }
            }
        }
    }
    if (otherLayerSeen) *otherLayerSeen = other;
    return emitted;
}

// Needs blockTypes filled first, and must run before any tessellation. Since solidIds is a
// snapshot of the isOpaque hooks, a later change in a block's opacity shows only after another
// install.
void BlockShapes_install()
{
    for (int id = 0; id < BLOCK_TABLE_SIZE; id++) {
        const BlockType* type = blockTypes[id];
        // Id 0 stays non-solid whatever the table holds, because tileAt also uses it for cells
        // outside the level.
        solidIds[id] = id != 0 && type && type->isOpaque && type->isOpaque(type);
    }
    for (int id = 1; id < BLOCK_TABLE_SIZE; id++) {
        const BlockType* type = blockTypes[id];
        // Written for missing types too, so a repeated install clears the flag of a type that has
        // gone.
        shapeInstalled[id] = type != nullptr;
        if (!type) continue;
        BlockShape* shape = &shapes[id];
        // The range test takes every id from the first flower to the second mushroom as a plant,
        // so a cube block must not be given an id between them.
        bool plant = id == BLOCK_SAPLING || (id >= BLOCK_FLOWER_1 && id <= BLOCK_MUSHROOM_2);
        bool liquid = type->liquidType != 0;
        shape->render = plant ? Block_renderCross : Block_renderCube;
        shape->renderFace = liquid ? Block_renderLiquidFace : Block_renderFace;
        shape->renderAsEntity = plant ? renderCrossAsEntity : renderCubeAsEntity;
        shape->renderPreview = plant ? renderCrossPreview : renderCubePreview;
        if (liquid) shape->shouldRenderFace = Liquid_shouldRenderFace;
        else if (id == BLOCK_GLASS) shape->shouldRenderFace = Glass_shouldRenderFace;
        else if (id == BLOCK_DOUBLE_SLAB || id == BLOCK_SLAB) shape->shouldRenderFace = Slab_shouldRenderFace;
        else shape->shouldRenderFace = Block_shouldRenderFaceDefault;
    }
}

// The pointer leads into the static table: callers do not free it, and a later install rewrites
// what it points to.
const BlockShape* BlockShape_of(const BlockType* type)
{
    // The range is tested before the id is used as an index, and null covers a missing type, an id
    // past the table and an id with no installed shape.
    if (!type || type->id >= BLOCK_TABLE_SIZE || !shapeInstalled[type->id]) return nullptr;
    return &shapes[type->id];
}
