// The occlusion image on hand-built scenes: an eye at the origin looking
// toward -z, walls of unit faces drawn into it, boxes tested behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/math_tables.h"
#include "mesh/block_shapes.h"
#include "mesh/face_groups.h"
#include "mesh/occlusion_image.h"
#include "mesh/tessellator.h"

namespace {

const int kWidth = 96, kHeight = 64;
const float kNear = 0.05f, kFar = 512.0f, kFov = 70.0f;

struct Scene {
    OcclusionImage img{};
    Scene()
    {
        float proj[16] = {}, mv[16] = {};
        float f = 1.0f / std::tan(kFov * 0.5f * 3.14159265f / 180.0f);
        proj[0] = f * (float)kHeight / (float)kWidth;
        proj[5] = f;
        proj[10] = (kFar + kNear) / (kNear - kFar);
        proj[11] = -1.0f;
        proj[14] = 2.0f * kFar * kNear / (kNear - kFar);
        mv[0] = mv[5] = mv[10] = mv[15] = 1.0f;
        EXPECT_TRUE(OcclusionImage_begin(&img, proj, mv, kWidth, kHeight, kNear, 24));
    }
    ~Scene() { OcclusionImage_free(&img); }
    // A unit-face wall facing +z at depth z over [x0, x1) x [y0, y1), face by face.
    void wall(float z, int x0, int x1, int y0, int y1)
    {
        for (int x = x0; x < x1; x++)
            for (int y = y0; y < y1; y++) face(z, (float)x, (float)x + 1, (float)y, (float)y + 1);
    }
    void face(float z, float x0, float x1, float y0, float y1)
    {
        const float c[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        OcclusionImage_drawQuad(&img, c, 0, img.cellsY);
    }
    bool hidden(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        OcclusionImage_finishRows(&img, 0, img.cellsY);
        AABB b{x0, y0, z0, x1, y1, z1};
        return OcclusionImage_boxHidden(&img, &b);
    }
    // The world width of one pixel at distance d.
    static float pixelAt(float d)
    {
        return 2.0f * d * std::tan(kFov * 0.5f * 3.14159265f / 180.0f) * (float)kWidth / (float)kHeight / kWidth;
    }
};

}  // namespace

TEST(OcclusionImage, AWallOfUnitFacesHidesWhatIsBehindItAndNothingInFront)
{
    Scene s;
    s.wall(-5.0f, -10, 10, -10, 10);
    struct Case {
        const char* what;
        AABB box;
        bool hidden;
    } cases[] = {
        {"a face well behind", {-0.5f, -0.5f, -9.0f, 0.5f, 0.5f, -9.0f}, true},
        {"a block just behind", {1.0f, 1.0f, -6.0f, 2.0f, 2.0f, -5.0f - 0.01f}, true},
        {"a face in front", {-0.5f, -0.5f, -4.0f, 0.5f, 0.5f, -4.0f}, false},
        {"a face on the wall", {-0.5f, -0.5f, -5.0f, 0.5f, 0.5f, -5.0f}, false},
        {"a box through the wall", {0.0f, 0.0f, -6.0f, 1.0f, 1.0f, -4.0f}, false},
        {"far, reaching past the window (which the wall fills)", {8.0f, -1.0f, -9.0f, 20.0f, 1.0f, -9.0f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.hidden(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1), c.hidden) << c.what;
    }
}

TEST(OcclusionImage, AGapOfOnePixelKeepsTheQuadBehindIt)
{
    // Two halves of a wall at z = -5 with a slit between them about a pixel
    // wide, straddling a column of pixel centres.
    Scene s;
    const float d = 5.0f, px = Scene::pixelAt(d);
    // Column 48's centre (48.5 px) sits 0.5 px right of the middle.
    const float centre = 0.5f * px;
    s.wall(-d, -10, 10, -10, -1);
    s.wall(-d, -10, 10, 1, 10);
    s.face(-d, -10.0f, centre - 0.6f * px, -1.0f, 1.0f);
    s.face(-d, centre + 0.6f * px, 10.0f, -1.0f, 1.0f);
    EXPECT_FALSE(s.hidden(-0.5f, -0.5f, -9.0f, 0.5f, 0.5f, -9.0f));
    // Closed, the same quad is hidden.
    s.face(-d, centre - 0.7f * px, centre + 0.7f * px, -1.0f, 1.0f);
    EXPECT_TRUE(s.hidden(-0.5f, -0.5f, -9.0f, 0.5f, 0.5f, -9.0f));
}

TEST(OcclusionImage, QuadsAtTheNearPlaneAreKeptAndAtTheWindowsEdgeWhenALaterViewMayLookPastIt)
{
    Scene s;
    s.wall(-5.0f, -40, 40, -40, 40);
    // Behind the wall all of them, but the box reaches the near plane...
    EXPECT_FALSE(s.hidden(-0.5f, -0.5f, -9.0f, 0.5f, 0.5f, -0.01f));
    EXPECT_FALSE(s.hidden(-0.5f, -0.5f, -9.0f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(s.hidden(-2.0f, -0.5f, -9.0f, 2.0f, 0.5f, -9.0f));
    // ...or past the window: only its pixels in the window show in this
    // view, but a later one may look past the side.
    EXPECT_TRUE(s.hidden(-30.0f, -0.5f, -9.0f, 0.5f, 0.5f, -9.0f));
    OcclusionImage_allowFor(&s.img, 0.05f, 0.25f);
    EXPECT_FALSE(s.hidden(-30.0f, -0.5f, -9.0f, 0.5f, 0.5f, -9.0f));
    // A wall through the near plane (at the window's left, slanting away)
    // hides nothing, not even what lies straight behind it.
    Scene t;
    const float c[4][3] = {{-1, -9, -9}, {-1, -9, 1}, {-1, 9, 1}, {-1, 9, -9}};
    OcclusionImage_drawQuad(&t.img, c, 0, t.img.cellsY);
    EXPECT_FALSE(t.hidden(-3.0f, -0.5f, -6.0f, -3.0f, 0.5f, -5.0f));
}

TEST(OcclusionImage, BoxesOffTheWindowOrBehindTheEyeAreHiddenUnlessALaterViewMaySeeThem)
{
    // Nothing drawn: only where a box lies decides. A later view allowed
    // for is turned by up to 0.05 and moved by up to a quarter of a block.
    struct Case {
        const char* what;
        AABB box;
        bool hidden, hiddenLater;
    } cases[] = {
        {"past the right side by 25 pixels", {8.0f, -0.5f, -5.0f, 9.0f, 0.5f, -5.0f}, true, true},
        {"past the right side by 2 pixels", {5.5f, -0.5f, -5.0f, 5.6f, 0.5f, -5.0f}, true, false},
        {"just above the top", {-0.5f, 3.6f, -5.0f, 0.5f, 3.7f, -5.0f}, true, false},
        {"reaching in from the side", {4.0f, -0.5f, -5.0f, 9.0f, 0.5f, -5.0f}, false, false},
        {"two blocks behind the eye", {-0.5f, -0.5f, 2.0f, 0.5f, 0.5f, 3.0f}, true, true},
        {"a tenth of a block behind the eye", {-0.5f, -0.5f, 0.1f, 0.5f, 0.5f, 0.2f}, true, false},
        {"near, past the side by 25 pixels", {1.6f, -0.2f, -1.0f, 1.7f, 0.2f, -1.0f}, true, false},
        {"through the eye's plane", {-0.5f, -0.5f, -1.0f, 0.5f, 0.5f, 1.0f}, false, false},
    };
    for (const Case& c : cases) {
        Scene s;
        EXPECT_EQ(s.hidden(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1), c.hidden) << c.what;
        OcclusionImage_allowFor(&s.img, 0.05f, 0.25f);
        EXPECT_EQ(s.hidden(c.box.x0, c.box.y0, c.box.z0, c.box.x1, c.box.y1, c.box.z1), c.hiddenLater) << c.what;
    }
}

TEST(OcclusionImage, ASlantedFaceIsTestedOnlyWhereItsOutlineLies)
{
    // A side face at x = 2 running from 3 to 20 blocks away: on screen a
    // thin wedge whose top edge climbs a pixel every four columns (y = 32 +
    // (x - 48) / 4), inside a rectangle far taller at its thin end. Before it
    // a wall, open at one pixel.
    const float d = 2.5f, px = Scene::pixelAt(d);
    struct Case {
        const char* what;
        int column, row;  // the open pixel
        bool hidden;
    } cases[] = {
        {"in the rectangle, five pixels off the face", 54, 38, true},
        {"under the top edge, its centre just inside", 62, 35, false},
        {"in the face's middle", 70, 32, false},
    };
    for (const Case& c : cases) {
        Scene s;
        const float hx0 = (float)(c.column - kWidth / 2) * px, hx1 = hx0 + px;
        const float hy0 = (float)(c.row - kHeight / 2) * px, hy1 = hy0 + px;
        s.face(-d, -10.0f, hx0, -10.0f, 10.0f);
        s.face(-d, hx1, 10.0f, -10.0f, 10.0f);
        s.face(-d, hx0, hx1, -10.0f, hy0);
        s.face(-d, hx0, hx1, hy1, 10.0f);
        EXPECT_EQ(s.hidden(2.0f, -0.5f, -20.0f, 2.0f, 0.5f, -3.0f), c.hidden) << c.what;
        // Closed, the wall hides it.
        s.face(-d, hx0, hx1, hy0, hy1);
        EXPECT_TRUE(s.hidden(2.0f, -0.5f, -20.0f, 2.0f, 0.5f, -3.0f)) << c.what;
    }
}

TEST(OcclusionImage, FarDepthsNeedAWideGap)
{
    // At 400 blocks the depth buffer's steps are a large part of a block:
    // a quad a hair behind a wall there is kept, one well behind hidden.
    // (One large face: unit faces that far are a tenth of a pixel, and the
    // centres near their seams count as uncovered.)
    Scene s;
    s.face(-400.0f, -200.0f, 200.0f, -200.0f, 200.0f);
    EXPECT_FALSE(s.hidden(-20.0f, -20.0f, -400.05f, 20.0f, 20.0f, -400.05f));
    EXPECT_TRUE(s.hidden(-20.0f, -20.0f, -420.0f, 20.0f, 20.0f, -420.0f));
}

TEST(OcclusionImage, AQuadBetweenPixelCentresOwnsNoPixelWhereverItIs)
{
    // Nothing drawn: only the quad's place among the pixel centres counts.
    Scene s;
    const float d = 5.0f, px = Scene::pixelAt(d);
    // Column 48's centre is 0.5 px right of the middle, row 32's 0.5 px above.
    struct Case {
        const char* what;
        float x0, x1;  // in pixels from the middle
        bool hidden;
    } cases[] = {
        {"between two centres", 0.6f, 1.4f, true},
        {"just short of one (the GPU may round onto it)", 0.52f, 1.4f, false},
        {"over one", 0.3f, 0.7f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.hidden(c.x0 * px, 0.2f * px, -d, c.x1 * px, 0.8f * px, -d), c.hidden) << c.what;
    }
}

TEST(OcclusionImage, BandsOfRowsDrawnApartMakeTheWholeImage)
{
    Scene whole, banded;
    whole.wall(-5.0f, -10, 10, -10, 10);
    for (int row = 0; row < banded.img.cellsY; row += 3) {
        for (int x = -10; x < 10; x++) {
            for (int y = -10; y < 10; y++) {
                const float c[4][3] = {{(float)x, (float)y, -5}, {(float)x + 1, (float)y, -5},
                                       {(float)x + 1, (float)y + 1, -5}, {(float)x, (float)y + 1, -5}};
                OcclusionImage_drawQuad(&banded.img, c, row, row + 3);
            }
        }
    }
    OcclusionImage_finishRows(&whole.img, 0, whole.img.cellsY);
    for (int row = 0; row < banded.img.cellsY; row += 3) OcclusionImage_finishRows(&banded.img, row, row + 3);
    for (int i = 0; i < kWidth * kHeight; i++) ASSERT_EQ(whole.img.inverse[i], banded.img.inverse[i]) << "pixel " << i;
    for (int i = 0; i < whole.img.cellsX * whole.img.cellsY; i++) {
        ASSERT_EQ(whole.img.cellFar[i], banded.img.cellFar[i]) << "cell " << i;
    }
}

TEST(QuadBox, OnlyOpaqueAxisRectanglesOcclude)
{
    // Quads of one chunk at the origin (16, 0, 32): a stone top face, the
    // same face textured from a tile with clear pixels (glass, leaves), a
    // plant's diagonal quad, and a half-block side.
    const float origin[3] = {16.0f, 0.0f, 32.0f};
    const float positions[] = {
        16, 5, 32, 16, 5, 33, 17, 5, 33, 17, 5, 32,              // top face (+y)
        16, 5, 32, 16, 5, 33, 17, 5, 33, 17, 5, 32,              // the same with a clear tile
        16, 4, 32, 16, 5, 32, 17, 5, 33, 17, 4, 33,              // diagonal
        16, 4, 32, 16, 4.5f, 32, 17, 4.5f, 32, 17, 4, 32,        // half side, -z
    };
    const float stone = 1.0f / 16.0f, glass = 3.0f / 16.0f;  // tiles 1 and 3 of the first row
    const float texCoords[] = {
        stone, 0, stone, 0.06f, stone + 0.06f, 0.06f, stone + 0.06f, 0,
        glass, 0, glass, 0.06f, glass + 0.06f, 0.06f, glass + 0.06f, 0,
        stone, 0, stone, 0.06f, stone + 0.06f, 0.06f, stone + 0.06f, 0,
        stone, 0, stone, 0.03f, stone + 0.06f, 0.03f, stone + 0.06f, 0,
    };
    uint8_t opaque[256] = {};
    opaque[1] = 1;
    QuadBox q[4];
    QuadBox_measureArrays(positions, texCoords, 4, origin, opaque, q);
    EXPECT_EQ(q[0].group, 1);
    EXPECT_EQ(q[0].occludes, 1);
    EXPECT_EQ(q[1].occludes, 0);
    EXPECT_EQ(q[2].group, FACE_GROUP_OTHER);
    EXPECT_EQ(q[2].occludes, 0);
    EXPECT_EQ(q[3].group, 2);
    EXPECT_EQ(q[3].occludes, 1);
    AABB b = QuadBox_toAABB(&q[3], origin);
    EXPECT_EQ(b.x0, 16.0f);
    EXPECT_EQ(b.y1, 4.5f);
    EXPECT_EQ(b.z0, 32.0f);
    EXPECT_EQ(b.z1, 32.0f);
    // The corners span the face.
    float c[4][3];
    QuadBox_corners(&q[3], origin, c);
    for (int k = 0; k < 4; k++) EXPECT_EQ(c[k][2], 32.0f);
    EXPECT_EQ(c[2][0], 17.0f);
    EXPECT_EQ(c[2][1], 4.5f);
    // Without a table of opaque tiles nothing occludes.
    QuadBox_measureArrays(positions, texCoords, 4, origin, nullptr, q);
    for (const QuadBox& x : q) EXPECT_EQ(x.occludes, 0);
}

TEST(QuadBox, APlantsQuadsKnowWhichSideTheyFace)
{
    // A plant's two crossed planes, each drawn with both windings: every quad
    // stands on a diagonal of its box, and of each pair exactly one faces an
    // eye off the plane, the same one the winding says.
    static Tessellator t;
    Math_initTables();
    Tessellator_begin(&t);
    Block_emitCross(12, &t, 3.0f, 2.0f, 5.0f);
    ASSERT_EQ(t.vertices, 16);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    QuadBox q[4];
    QuadBox_measure(&t, origin, nullptr, q);
    const float eyes[][3] = {{3.5f, 2.5f, 9.0f}, {-4.0f, 3.0f, 5.5f}, {8.0f, 1.0f, 2.0f}, {3.0f, 6.0f, 0.0f}};
    for (const float* eye : eyes) {
        for (int pair = 0; pair < 2; pair++) {
            float ahead[2];
            for (int k = 0; k < 2; k++) {
                const QuadBox& b = q[pair * 2 + k];
                ASSERT_EQ(b.group, FACE_GROUP_OTHER);
                ASSERT_NE(b.slant, 0);
                ahead[k] = QuadBox_slantAhead(&b, origin, eye);
                // The winding's own normal (x and z) agrees.
                const float* v = &t.vertexBuffer[(pair * 2 + k) * 12];
                const float e1x = v[3] - v[0], e1y = v[4] - v[1], e1z = v[5] - v[2];
                const float e2x = v[6] - v[3], e2y = v[7] - v[4], e2z = v[8] - v[5];
                const float nx = e1y * e2z - e1z * e2y, nz = e1x * e2y - e1y * e2x;
                const float toward = nx * (eye[0] - v[0]) + nz * (eye[2] - v[2]);
                EXPECT_EQ(ahead[k] > 0.0f, toward > 0.0f) << "pair " << pair << " quad " << k;
            }
            EXPECT_NEAR(ahead[0], -ahead[1], 1.0e-4f);
            EXPECT_GT(std::fabs(ahead[0]), 0.5f);
        }
    }
    // An upright quad off its box's diagonals, and a flat one, have none.
    const float positions[] = {
        0, 0, 0, 0, 1, 0, 1, 1, 0.5f, 1, 0, 0.5f,   // on a diagonal
        0, 0, 0, 0, 1, 0, 1, 1, 0.3f, 1, 0, 0.6f,   // twisted off it
        0, 0, 0, 1, 0, 0, 1, 0.2f, 1, 0, 0.2f, 1,   // sloping
    };
    const float uv[24] = {};
    QuadBox r[3];
    QuadBox_measureArrays(positions, uv, 3, origin, nullptr, r);
    EXPECT_NE(r[0].slant, 0);
    EXPECT_EQ(r[1].slant, 0);
    EXPECT_EQ(r[2].slant, 0);
}
