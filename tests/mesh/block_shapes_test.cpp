// Block tessellation recorded headless: face corners and texture coordinates,
// the slab half, culling between neighbours, the two-light shading, liquids
// from both sides and plants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "base/math_tables.h"
#include "mesh/block_shapes.h"
#include "mesh/tessellator.h"
#include "world/block.h"
#include "world/level.h"

namespace {

Tessellator tess;

struct Vertex {
    float x, y, z, u, v, r, g, b;
};

std::vector<Vertex> recorded()
{
    std::vector<Vertex> out;
    for (int i = 0; i < tess.vertices; i++) {
        const float* p = &tess.vertexBuffer[i * 3];
        const float* t = &tess.texCoordBuffer[i * 2];
        const float* c = &tess.colorBuffer[i * 3];
        out.push_back({p[0], p[1], p[2], t[0], t[1], c[0], c[1], c[2]});
    }
    return out;
}

// A 16x16x16 level of air, all lit, with the block table and its shapes.
class BlockShapes : public ::testing::Test {
protected:
    Level level{};
    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        BlockShapes_install();
        Level_init(&level, 16, 16, 16);
        relight();
        Tessellator_begin(&tess);
    }
    void TearDown() override
    {
        Tessellator_clear(&tess);
        Level_destroy(&level);
    }
    void put(int x, int y, int z, int id) { Level_setTileNotifyNone(&level, x, y, z, id); }
    void relight() { Level_calcLightDepths(&level, 0, 0, 16, 16); }
    // Renders one block with its own hook; the faces emitted, by the plane their quad lies in.
    std::set<int> facesOf(int x, int y, int z, bool* result = nullptr)
    {
        Tessellator_begin(&tess);
        const BlockType* t = blockTypes[Level_getTile(&level, x, y, z)];
        bool r = BlockShape_of(t)->render(t, &level, x, y, z, &tess);
        if (result) *result = r;
        std::set<int> faces;
        std::vector<Vertex> v = recorded();
        for (size_t q = 0; q + 3 < v.size(); q += 4) {
            const Vertex* a = &v[q];
            auto same = [&](float Vertex::*m) {
                return a[0].*m == a[1].*m && a[0].*m == a[2].*m && a[0].*m == a[3].*m;
            };
            if (same(&Vertex::y)) faces.insert(a[0].y > (float)y + 0.25f ? 1 : 0);
            else if (same(&Vertex::z)) faces.insert(a[0].z > (float)z + 0.5f ? 3 : 2);
            else if (same(&Vertex::x)) faces.insert(a[0].x > (float)x + 0.5f ? 5 : 4);
        }
        return faces;
    }
};

const std::set<int> kAllFaces = {0, 1, 2, 3, 4, 5};

}  // namespace

TEST_F(BlockShapes, FaceCornersAndTextureCoordinates)
{
    // Box x 1..2, y 3..4, z 5..6 with tile 17 (column 1, row 1).
    const float X0 = 1, X1 = 2, Y0 = 3, Y1 = 4, Z0 = 5, Z1 = 6;
    const float uMin = 16.0f / 256.0f, uMax = (16.0f + 15.99f) / 256.0f;
    const float vMin = 16.0f / 256.0f, vMax = (16.0f + 15.99f) / 256.0f;
    struct Corner {
        float x, y, z, u, v;
    };
    const Corner expected[6][4] = {
        {{X0, Y0, Z1, uMin, vMax}, {X0, Y0, Z0, uMin, vMin}, {X1, Y0, Z0, uMax, vMin}, {X1, Y0, Z1, uMax, vMax}},
        {{X1, Y1, Z1, uMax, vMax}, {X1, Y1, Z0, uMax, vMin}, {X0, Y1, Z0, uMin, vMin}, {X0, Y1, Z1, uMin, vMax}},
        {{X0, Y1, Z0, uMax, vMin}, {X1, Y1, Z0, uMin, vMin}, {X1, Y0, Z0, uMin, vMax}, {X0, Y0, Z0, uMax, vMax}},
        {{X0, Y1, Z1, uMin, vMin}, {X0, Y0, Z1, uMin, vMax}, {X1, Y0, Z1, uMax, vMax}, {X1, Y1, Z1, uMax, vMin}},
        {{X0, Y1, Z1, uMax, vMin}, {X0, Y1, Z0, uMin, vMin}, {X0, Y0, Z0, uMin, vMax}, {X0, Y0, Z1, uMax, vMax}},
        {{X1, Y0, Z1, uMin, vMax}, {X1, Y0, Z0, uMax, vMax}, {X1, Y1, Z0, uMax, vMin}, {X1, Y1, Z1, uMin, vMin}},
    };
    for (int face = 0; face < 6; face++) {
        Tessellator_begin(&tess);
        Block_emitFace(17, &tess, face, X0, X1, Y0, Y1, Z0, Z1, 0.0f, 1.0f);
        std::vector<Vertex> v = recorded();
        ASSERT_EQ(v.size(), 4u) << "face " << face;
        for (int i = 0; i < 4; i++) {
            const Corner& e = expected[face][i];
            EXPECT_EQ(v[i].x, e.x) << face << "/" << i;
            EXPECT_EQ(v[i].y, e.y) << face << "/" << i;
            EXPECT_EQ(v[i].z, e.z) << face << "/" << i;
            EXPECT_FLOAT_EQ(v[i].u, e.u) << face << "/" << i;
            EXPECT_FLOAT_EQ(v[i].v, e.v) << face << "/" << i;
        }
        // Counter-clockwise seen from outside: the winding's normal points out of the box.
        float ax = v[1].x - v[0].x, ay = v[1].y - v[0].y, az = v[1].z - v[0].z;
        float bx = v[2].x - v[0].x, by = v[2].y - v[0].y, bz = v[2].z - v[0].z;
        float n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        const int axis[6] = {1, 1, 2, 2, 0, 0};
        const float sign[6] = {-1, 1, -1, 1, -1, 1};
        EXPECT_GT(n[axis[face]] * sign[face], 0.0f) << "face " << face << " faces inward";
    }
    Tessellator_begin(&tess);
    Block_emitFace(17, &tess, 6, X0, X1, Y0, Y1, Z0, Z1, 0.0f, 1.0f);
    Block_emitFace(17, &tess, -1, X0, X1, Y0, Y1, Z0, Z1, 0.0f, 1.0f);
    EXPECT_EQ(tess.vertices, 0);
}

TEST_F(BlockShapes, SidesShowThePartOfTheTileTheBlockFills)
{
    const float row16 = 16.0f * 0.0f;  // tile 5 sits in row 0
    struct Case {
        const char* what;
        int tile, face;
        float boundY0, boundY1;
        float vTop, vBottom;  // v of the upper and the lower corners
    } cases[] = {
        {"slab side: upper half", 5, 2, 0.0f, 0.5f, row16 / 256.0f, (0.5f * 15.99f + row16) / 256.0f},
        {"slab top: whole tile", 5, 1, 0.0f, 0.5f, 0.0f, 15.99f / 256.0f},
        {"liquid side: not adjusted", 14, 4, -0.09f, 0.91f, 0.0f, 15.99f / 256.0f},
        {"crack tile: not adjusted", 241, 3, 0.0f, 0.5f, 240.0f / 256.0f, (240.0f + 15.99f) / 256.0f},
    };
    for (const Case& c : cases) {
        Tessellator_begin(&tess);
        Block_emitFace(c.tile, &tess, c.face, 0, 1, 0, 0.5f, 0, 1, c.boundY0, c.boundY1);
        std::vector<Vertex> v = recorded();
        ASSERT_EQ(v.size(), 4u);
        float vTop = 0, vBottom = 0;
        for (const Vertex& k : v) {
            if (c.face == 1) {  // a top face: compare the far and near edges
                if (k.z == 0.0f) vTop = k.v;
                else vBottom = k.v;
            } else if (k.y == 0.5f) vTop = k.v;
            else vBottom = k.v;
        }
        EXPECT_FLOAT_EQ(vTop, c.vTop) << c.what;
        EXPECT_FLOAT_EQ(vBottom, c.vBottom) << c.what;
    }
}

TEST_F(BlockShapes, CullingBetweenNeighbours)
{
    struct Placed {
        int x, y, z, id;
    };
    struct Case {
        const char* what;
        std::vector<Placed> blocks;  // the block drawn is the first
        std::set<int> faces;
    } cases[] = {
        {"stone buried in stone",
         {{5, 5, 5, 1}, {4, 5, 5, 1}, {6, 5, 5, 1}, {5, 4, 5, 1}, {5, 6, 5, 1}, {5, 5, 4, 1}, {5, 5, 6, 1}},
         {}},
        {"stone alone", {{5, 5, 5, 1}}, kAllFaces},
        {"stone at the level's corner shows its outer faces", {{0, 0, 0, 1}}, kAllFaces},
        {"glass against glass", {{5, 5, 5, 20}, {6, 5, 5, 20}}, {0, 1, 2, 3, 4}},
        {"glass against stone", {{5, 5, 5, 20}, {5, 5, 6, 1}}, {0, 1, 2, 4, 5}},
        {"stone beside glass still shows that face", {{5, 5, 5, 1}, {6, 5, 5, 20}}, kAllFaces},
        {"slab on stone", {{5, 5, 5, 44}, {5, 4, 5, 1}}, {1, 2, 3, 4, 5}},
        {"slab under stone keeps its top", {{5, 5, 5, 44}, {5, 6, 5, 1}}, kAllFaces},
        {"slab beside a slab", {{5, 5, 5, 44}, {6, 5, 5, 44}}, {0, 1, 2, 3, 4}},
        {"slab on a slab keeps its bottom", {{5, 5, 5, 44}, {5, 4, 5, 44}}, kAllFaces},
        {"stone beside a slab shows that face", {{5, 5, 5, 1}, {6, 5, 5, 44}}, kAllFaces},
        {"water beside still water", {{5, 5, 5, 8}, {6, 5, 5, 9}, {5, 5, 6, 8}}, {0, 1, 2, 4}},
        {"water beside lava", {{5, 5, 5, 8}, {6, 5, 5, 10}}, kAllFaces},
        {"water under stone, no air beside the cell above",
         {{5, 5, 5, 8}, {5, 6, 5, 1}, {4, 6, 5, 1}, {6, 6, 5, 1}, {5, 6, 4, 1}, {5, 6, 6, 1}},
         {0, 2, 3, 4, 5}},
        {"water under stone with air beside the cell above", {{5, 5, 5, 8}, {5, 6, 5, 1}}, kAllFaces},
        {"water at the level's side", {{0, 5, 5, 9}}, {0, 1, 2, 3, 5}},
    };
    for (Case& c : cases) {
        for (const Placed& p : c.blocks) put(p.x, p.y, p.z, p.id);
        relight();
        bool result = true;
        const Placed& b = c.blocks[0];
        EXPECT_EQ(facesOf(b.x, b.y, b.z, &result), c.faces) << c.what;
        EXPECT_EQ(result, !c.faces.empty()) << c.what;
        for (const Placed& p : c.blocks) put(p.x, p.y, p.z, 0);
    }
}

TEST_F(BlockShapes, ShadingOfLitAndShadowedFaces)
{
    // One colour per face: the light of the cell in front of it times the face shade.
    put(5, 5, 5, 1);     // in the open: only the cell below it is in its shadow
    put(8, 5, 8, 1);     // under a 3x3 roof: every cell around it is in shadow
    put(12, 5, 12, 10);  // lava under a roof as well
    for (int x = -1; x <= 1; x++) {
        for (int z = -1; z <= 1; z++) {
            put(8 + x, 10, 8 + z, 1);
            put(12 + x, 10, 12 + z, 1);
        }
    }
    relight();
    struct Case {
        int x, y, z;
        float light[6];
    } cases[] = {
        {5, 5, 5, {0.6f, 1, 1, 1, 1, 1}},
        {8, 5, 8, {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f}},
    };
    for (const Case& c : cases) {
        Tessellator_begin(&tess);
        const BlockType* stone = blockTypes[1];
        ASSERT_TRUE(BlockShape_of(stone)->render(stone, &level, c.x, c.y, c.z, &tess));
        std::vector<Vertex> v = recorded();
        ASSERT_EQ(v.size(), 24u);
        for (int face = 0; face < 6; face++) {
            float expected = c.light[face] * faceShades[face];
            for (int i = 0; i < 4; i++) {
                EXPECT_FLOAT_EQ(v[face * 4 + i].r, expected) << "block " << c.x << " face " << face;
                EXPECT_FLOAT_EQ(v[face * 4 + i].b, expected);
            }
        }
    }
    // Lava: far above 1 (saturating to full brightness) even in shadow.
    Tessellator_begin(&tess);
    const BlockType* lava = blockTypes[10];
    BlockShape_of(lava)->render(lava, &level, 12, 5, 12, &tess);
    std::vector<Vertex> v = recorded();
    ASSERT_EQ(v.size(), 6u * 8u);
    for (const Vertex& k : v) EXPECT_GE(k.r, 1.0f);
}

TEST_F(BlockShapes, LiquidFacesShowFromBothSides)
{
    const BlockType* water = blockTypes[8];
    Tessellator_begin(&tess);
    BlockShape_of(water)->renderFace(water, &tess, 2, 3, 4, 1);
    std::vector<Vertex> v = recorded();
    ASSERT_EQ(v.size(), 8u);
    // The surface 0.09 below the block top, the box shifted 0.01 toward +x and +z.
    EXPECT_FLOAT_EQ(v[0].y, 3.91f);
    EXPECT_FLOAT_EQ(v[0].x, 3.01f);
    EXPECT_FLOAT_EQ(v[2].x, 2.01f);
    // The second quad: the same corners backwards, with the inner texture rule.
    const float uMin = 14 * 0.0625f, vMin = 0.0f;
    for (int i = 0; i < 4; i++) {
        const Vertex& front = v[3 - i];
        const Vertex& back = v[4 + i];
        EXPECT_EQ(back.x, front.x);
        EXPECT_EQ(back.y, front.y);
        EXPECT_EQ(back.z, front.z);
        bool uHigh = front.u > (14 * 16 + 8) / 256.0f, vHigh = front.v > 8.0f / 256.0f;
        EXPECT_FLOAT_EQ(back.u, uHigh ? uMin + 0.0624375f : uMin);
        EXPECT_FLOAT_EQ(back.v, vHigh ? vMin + 0.0624375f : vMin);
    }
}

TEST_F(BlockShapes, PlantsAreTwoCrossedQuadPairsInTheirCellsLight)
{
    put(3, 4, 5, 37);
    put(3, 9, 5, 1);  // shadow over the flower
    relight();
    const BlockType* flower = blockTypes[37];
    bool emitted = BlockShape_of(flower)->render(flower, &level, 3, 4, 5, &tess);
    EXPECT_TRUE(emitted);
    std::vector<Vertex> v = recorded();
    ASSERT_EQ(v.size(), 16u);
    for (const Vertex& k : v) {
        EXPECT_FLOAT_EQ(k.r, 0.6f);               // no face shade on plants
        EXPECT_TRUE(k.y == 4.0f || k.y == 5.0f);  // the full cell height, not the flower's bounds
    }
    // First quad from p = centre - (sin 45, cos 45) / 2 to q = centre + ..., top first.
    float d = Math_sin(0.7853982f) * 0.5f;
    EXPECT_FLOAT_EQ(v[0].x, 3.5f - d);
    EXPECT_FLOAT_EQ(v[0].z, 5.5f - Math_cos(0.7853982f) * 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 5.0f);
    EXPECT_FLOAT_EQ(v[1].x, 3.5f + d);
    EXPECT_FLOAT_EQ(v[2].y, 4.0f);
    // The back of each pair runs from q to p.
    EXPECT_EQ(v[4].x, v[1].x);
    EXPECT_EQ(v[5].x, v[0].x);
    // The second pair at 135 degrees.
    EXPECT_FLOAT_EQ(v[8].z, 5.5f - Math_cos(0.7853982f + 3.1415927f * 0.5f) * 0.5f);
}

TEST_F(BlockShapes, PreviewAndEntityDrawing)
{
    // Preview: fixed face shading at x = -2 into the caller's batch.
    const BlockType* stone = blockTypes[1];
    BlockShape_of(stone)->renderPreview(stone, &tess);
    std::vector<Vertex> v = recorded();
    ASSERT_EQ(v.size(), 24u);
    for (int face = 0; face < 6; face++) EXPECT_FLOAT_EQ(v[face * 4].r, faceShades[face]);
    EXPECT_FLOAT_EQ(v[0].x, -2.0f);
    EXPECT_FLOAT_EQ(v[8].x, -2.0f);  // face 2 starts at x0

    Tessellator_begin(&tess);
    const BlockType* sapling = blockTypes[6];
    BlockShape_of(sapling)->renderPreview(sapling, &tess);
    EXPECT_EQ(tess.vertices, 16);
    EXPECT_FLOAT_EQ(tess.colorBuffer[0], 1.0f);

    // As an entity: a batch of its own, drawn with the normal set before the draw.
    static std::vector<std::array<float, 3>> normals;
    static int drawnVertices = 0;
    normals.clear();
    Tessellator_normalFn = [](float x, float y, float z) { normals.push_back({x, y, z}); };
    Tessellator_drawFn = [](const Tessellator* t) { drawnVertices = t->vertices; };
    BlockShape_of(stone)->renderAsEntity(stone, &tess);
    EXPECT_EQ(drawnVertices, 24);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_EQ(normals[0], (std::array<float, 3>{-1.0f, 0.0f, 0.0f}));
    BlockShape_of(sapling)->renderAsEntity(sapling, &tess);
    EXPECT_EQ(drawnVertices, 16);
    EXPECT_EQ(normals[1], (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    Tessellator_normalFn = nullptr;
    Tessellator_drawFn = nullptr;
}
