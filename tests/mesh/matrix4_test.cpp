// The CPU matrix steps turn and place points as the fixed-function stack
// does: right-handed turns in degrees, each step applied on the right.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/matrix4.h"

namespace {

void expectPoint(const Matrix4& m, const float in[3], const float want[3], const char* what)
{
    float out[3];
    Matrix4_transformPoint(&m, in[0], in[1], in[2], out);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(out[c], want[c], 1e-5f) << what << " coordinate " << c;
}

}  // namespace

TEST(Matrix4, QuarterTurnsAboutEachAxisAndAboutTheDiagonal)
{
    const float s = 1.0f / std::sqrt(3.0f);
    struct Case {
        const char* what;
        float degrees, ax, ay, az;
        float in[3], want[3];
    } cases[] = {
        {"x turns y into z", 90.0f, 1, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {"y turns z into x", 90.0f, 0, 1, 0, {0, 0, 1}, {1, 0, 0}},
        {"z turns x into y", 90.0f, 0, 0, 1, {1, 0, 0}, {0, 1, 0}},
        {"a third of a turn about the diagonal", 120.0f, s, s, s, {1, 0, 0}, {0, 1, 0}},
        {"backwards about y", -90.0f, 0, 1, 0, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Matrix4 m;
        Matrix4_identity(&m);
        Matrix4_rotate(&m, c.degrees, c.ax, c.ay, c.az);
        expectPoint(m, c.in, c.want, c.what);
    }
}

TEST(Matrix4, StepsApplyLastFirstToThePoint)
{
    // translate, then scale, then turn: the point is turned first.
    Matrix4 m;
    Matrix4_identity(&m);
    Matrix4_translate(&m, 10.0f, 0.0f, 0.0f);
    Matrix4_scale(&m, 2.0f, -1.0f, 1.0f);
    Matrix4_rotate(&m, 90.0f, 0.0f, 0.0f, 1.0f);
    const float in[3] = {1.0f, 0.0f, 3.0f}, want[3] = {10.0f, -1.0f, 3.0f};
    expectPoint(m, in, want, "turned to (0, 1), scaled to (0, -1), moved by 10");
    float d[3];
    Matrix4_transformDirection(&m, 1.0f, 0.0f, 0.0f, d);
    EXPECT_NEAR(d[0], 0.0f, 1e-6f);
    EXPECT_NEAR(d[1], -1.0f, 1e-6f);
}
