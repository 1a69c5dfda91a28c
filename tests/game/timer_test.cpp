/*
 * Feeds the game timer made-up clock readings in nanoseconds and checks the whole ticks due, the
 * fraction left over and the frame rate. Each test sets the starting time by hand after
 * Timer_init, so the real clock has no part in the results. The order of calls matters, since each
 * advance measures from the reading before it and carries unfinished ticks over.
 */
#include "game/timer.h"
#include <gtest/gtest.h>

static Timer makeTimer(float tps, int64_t start)
{
    Timer t;
    Timer_init(&t, tps);
    t.lastTime = start;
    return t;
}

TEST(Timer, StallCountsAsOneSecond)
{
    Timer t = makeTimer(20.0f, 0);
    Timer_advanceTo(&t, 5000000000LL);  // five seconds
    EXPECT_EQ(t.ticks, 20);
    EXPECT_NEAR(t.partialTick, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(t.fps, 1.0f);
    Timer_advanceTo(&t, 5000000000LL + 1000000LL);  // the lost time is not caught up
    // One millisecond is 0.02 of a tick; had the other four seconds been kept, 80 ticks would be
    // due.
    EXPECT_EQ(t.ticks, 0);
}

TEST(Timer, ClockStandingStillOrGoingBackCountsAsOneNanosecond)
{
    Timer t = makeTimer(20.0f, 1000);
    Timer_advanceTo(&t, 1000);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_FLOAT_EQ(t.fps, 1e9f);
    Timer_advanceTo(&t, 500);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_EQ(t.lastTime, 500);
    EXPECT_GT(t.partialTick, 0.0f);
}

TEST(Timer, HundredTickLimitCarriesTheRest)
{
    Timer t = makeTimer(1000.0f, 0);
    Timer_advanceTo(&t, 1000000000LL);  // 1000 ticks due
    // 100 run and 900 stay in passedTime, so the next call runs 100 more.
    EXPECT_EQ(t.ticks, 100);
    EXPECT_NEAR(t.passedTime, 900.0f, 1e-3);
    EXPECT_GE(t.partialTick, 1.0f);
    Timer_advanceTo(&t, 1000000000LL + 1);
    EXPECT_EQ(t.ticks, 100);
    EXPECT_NEAR(t.passedTime, 800.0f, 1e-3);
}

TEST(Timer, SixtyFramesAtTwentyTicks)
{
    Timer t = makeTimer(20.0f, 0);
    int64_t now = 0;
    int ticks[6];
    float partials[6];
    for (int i = 0; i < 6; i++) {
        now += 1000000000LL / 60;
        Timer_advanceTo(&t, now);
        ticks[i] = t.ticks;
        partials[i] = t.partialTick;
    }
    int total = 0;
    for (int v : ticks) total += v;
    EXPECT_EQ(total, 1);  // 1/60 s less a nanosecond per frame: the second tick is not yet due
    EXPECT_EQ(ticks[0] + ticks[1], 0);
    EXPECT_NEAR(partials[0], 1.0f / 3, 1e-4);
    EXPECT_NEAR(partials[1], 2.0f / 3, 1e-4);
    for (int i = 6; i < 60; i++) {
        now += 1000000000LL / 60;
        Timer_advanceTo(&t, now);
        total += t.ticks;
        EXPECT_LE(t.ticks, 1);
    }
    // Sixty frames add up to 999,999,960 ns, or 19.9999992 ticks: 19 whole ones, or 20 if float
    // rounding tips the last over.
    EXPECT_GE(total, 19);
    EXPECT_LE(total, 20);
}
