// Plane extraction and the two box tests, with matrices built here.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/frustum.h"

namespace {

void identity(float m[16])
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so the test holds for row- and
    // column-major storage alike.
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The matrix gluPerspective builds, column-major.
void perspective(float m[16], float fovDeg, float aspect, float zNear, float zFar)
{
    for (int i = 0; i < 16; i++) m[i] = 0.0f;
    // Dividing by 360 rather than 180 turns the full angle into half of it in radians; f is the
    // cotangent of that half angle.
    float f = 1.0f / std::tan(fovDeg * 3.14159265f / 360.0f);
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    // Makes clip w equal to -z, so the view looks down -z and boxes ahead of the camera have
    // negative z.
    m[11] = -1.0f;
    m[14] = 2.0f * zFar * zNear / (zNear - zFar);
}

Frustum unitCube()
{
    float id[16];
    identity(id);
    Frustum f;
    Frustum_fromMatrices(&f, id, id);
    return f;
}

}  // namespace

TEST(Frustum, PlaneOrderRightLeftBottomTopFarNear)
{
    Frustum f = unitCube();  // identity matrices: the view volume is the cube -1..1
    // Each row is (a, b, c, d) with a*x + b*y + c*z + d positive inside: the right plane, -x + 1,
    // reaches 0 at x = 1.
    const float expected[6][4] = {
        {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1},
    };
    for (int p = 0; p < 6; p++) {
        for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(f.planes[p][c], expected[p][c]) << p << "," << c;
    }
}

TEST(Frustum, ClipMatrixIsProjectionTimesModelview)
{
    // Projection halves, modelview moves by +5 on x: x is inside when 0.5 * (x + 5) < 1,
    // i.e. x < -3. The other order would put the right plane at x < -8.
    float proj[16], mv[16];
    identity(proj);
    identity(mv);
    proj[0] = proj[5] = proj[10] = 0.5f;
    // Element 12 is the x translation in column-major order.
    mv[12] = 5.0f;
    Frustum f;
    Frustum_fromMatrices(&f, proj, mv);
    EXPECT_TRUE(Frustum_cubeInFrustum(&f, -4.0f, 0, 0, -3.5f, 0.5f, 0.5f));
    EXPECT_FALSE(Frustum_cubeInFrustum(&f, -2.9f, 0, 0, -2.0f, 0.5f, 0.5f));
    // Planes are normalised: the scaled x plane still has a unit normal.
    EXPECT_FLOAT_EQ(
        std::sqrt(f.planes[0][0] * f.planes[0][0] + f.planes[0][1] * f.planes[0][1] + f.planes[0][2] * f.planes[0][2]),
        1.0f);
    // Before scaling the right plane is 1 - 0.5 * (x + 5) = -0.5x - 1.5; dividing by the normal's
    // length 0.5 gives -x - 3.
    EXPECT_FLOAT_EQ(f.planes[0][3], -3.0f);
}

TEST(Frustum, BoxTests)
{
    Frustum cube = unitCube();
    float proj[16], mv[16];
    perspective(proj, 70.0f, 854.0f / 480.0f, 0.05f, 128.0f);
    identity(mv);
    Frustum view;
    Frustum_fromMatrices(&view, proj, mv);

    // A box counts as in unless all its corners fail one same plane, which is why the enclosing
    // box passes with no corner inside; fully needs every corner inside every plane. A distance of
    // exactly 0 is outside.
    struct Case {
        const char* what;
        const Frustum* f;
        float box[6];
        bool in, fully;
    } cases[] = {
        {"small box in the middle", &cube, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, true, true},
        {"touching the right plane exactly is outside", &cube, {1, 0, 0, 2, 0.5f, 0.5f}, false, false},
        {"just over the right plane", &cube, {0.999f, 0, 0, 2, 0.5f, 0.5f}, true, false},
        {"enclosing the whole volume, no corner inside", &cube, {-5, -5, -5, 5, 5, 5}, true, false},
        {"ahead of the camera", &view, {-1, -1, -11, 1, 1, -9}, true, true},
        {"behind the camera", &view, {-1, -1, 2, 1, 1, 4}, false, false},
        {"beyond the far plane", &view, {-1, -1, -300, 1, 1, -200}, false, false},
        {"far off to the right", &view, {50, -1, -11, 52, 1, -9}, false, false},
    };
    for (const Case& c : cases) {
        const float* b = c.box;
        EXPECT_EQ(Frustum_cubeInFrustum(c.f, b[0], b[1], b[2], b[3], b[4], b[5]), c.in) << c.what;
        EXPECT_EQ(Frustum_cubeFullyInFrustum(c.f, b[0], b[1], b[2], b[3], b[4], b[5]), c.fully) << c.what;
        // The box form must give the same answer as the six-float form for the same corners,
        // minimum first.
        AABB box{b[0], b[1], b[2], b[3], b[4], b[5]};
        EXPECT_EQ(Frustum_isVisible(c.f, &box), c.in) << c.what;
    }
}
