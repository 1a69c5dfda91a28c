#include "base/math_tables.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

class MathTables : public ::testing::Test {
protected:
    void SetUp() override { Math_initTables(); }
};

TEST_F(MathTables, ListedEntries)
{
    EXPECT_EQ(Math_sin(0.0f), 0.0f);
    EXPECT_EQ(Math_sinTableEntry(16384), 1.0f);
    EXPECT_EQ(Math_sin((float)(M_PI / 2)), 1.0f);
    EXPECT_EQ(Math_cos(0.0f), 1.0f);
    EXPECT_EQ(Math_sin((float)(-M_PI / 2)), -1.0f);
    EXPECT_EQ(Math_sinTableEntry(49152), -1.0f);
    EXPECT_FLOAT_EQ(Math_sinTableEntry(32768), 1.2246469e-16f);
    EXPECT_NE(Math_sinTableEntry(32768), 0.0f);
}

TEST_F(MathTables, SaturatingConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Math_toIntSaturating(nan), 0);
    EXPECT_EQ(Math_toIntSaturating(3e9f), 2147483647);
    EXPECT_EQ(Math_toIntSaturating(-3e9f), (int32_t)-2147483648LL);
    EXPECT_EQ(Math_toIntSaturating(inf), 2147483647);
    EXPECT_EQ(Math_toIntSaturating(-2.7f), -2);
    // Huge positive reads the last entry, huge negative and NaN the first.
    EXPECT_EQ(Math_sin(nan), 0.0f);
    EXPECT_EQ(Math_sin(1e30f), Math_sinTableEntry(65535));
    EXPECT_EQ(Math_sin(-1e30f), Math_sinTableEntry(0));
}

TEST_F(MathTables, SqrtOfNegativeIsNaN)
{
    EXPECT_EQ(Math_sqrt(16.0f), 4.0f);
    EXPECT_TRUE(std::isnan(Math_sqrt(-1.0f)));
}

// An angle of the last tick taken within half a turn of this tick's, so
// interpolation turns the short way; left exactly as it is when already near.
TEST(NearAngle, MovesByWholeTurnsOnlyWhenFar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float earlier, later, expected;
    } cases[] = {
        {10.3f, 20.0f, 10.3f},      // near: untouched, to the bit
        {-170.0f, 170.0f, 190.0f},  // across the seam
        {350.0f, -5.0f, -10.0f},
        {725.0f, 0.0f, 5.0f},  // several turns
        {nan, 42.0f, 42.0f},   // unusable: the later one
        {1e30f, 42.0f, 42.0f - Math_wrapDegrees(42.0f - 1e30f)},
    };
    for (const Case& c : cases) {
        float got = Math_nearAngle(c.earlier, c.later);
        EXPECT_FLOAT_EQ(got, c.expected) << c.earlier << " -> " << c.later;
        EXPECT_LE(std::fabs(got - c.later), 180.0f);
    }
    EXPECT_EQ(Math_nearAngle(10.3f, 20.0f), 10.3f);
}
