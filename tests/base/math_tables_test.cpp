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
