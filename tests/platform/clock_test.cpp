// The clocks: monotonic, and the millisecond and nanosecond clocks telling the same time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"

TEST(Clock, NeverGoesBackAndBothClocksAgree)
{
    int64_t lastNanos = Clock_nanos(), lastMillis = Clock_millis();
    for (int i = 0; i < 200000; i++) {
        int64_t n = Clock_nanos(), m = Clock_millis();
        ASSERT_GE(n, lastNanos);
        ASSERT_GE(m, lastMillis);
        lastNanos = n;
        lastMillis = m;
    }
    // Read back to back, the two clocks are within a few milliseconds of each other.
    int64_t before = Clock_nanos() / 1000000;
    int64_t millis = Clock_millis();
    int64_t after = Clock_nanos() / 1000000;
    EXPECT_LE(before, millis + 1);
    EXPECT_LE(millis, after + 1);
}

TEST(Clock, ASleepTakesAtLeastItsTimeOnBothClocks)
{
    int64_t n0 = Clock_nanos(), m0 = Clock_millis();
    Platform_sleepMillis(30);
    int64_t nanos = Clock_nanos() - n0, millis = Clock_millis() - m0;
    EXPECT_GE(nanos, 29000000);
    EXPECT_GE(millis, 29);
    EXPECT_LE(std::llabs(nanos / 1000000 - millis), 2);
}
