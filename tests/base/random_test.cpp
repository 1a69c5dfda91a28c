/*
 * Draws from generators with fixed seeds and compares the results with known numbers, with ranges
 * and with the raw seed field. Where the number of steps matters, a second generator is stepped
 * alongside and the seeds are compared. Each Random is local and seeded before use.
 */
#include "base/random.h"
#include <cmath>
#include <gtest/gtest.h>

TEST(Random, SeedZeroMatchesThePublishedSequence)
{
    Random r;
    Random_setSeed(&r, 0);
    EXPECT_EQ(Random_next(&r, 32), -1155484576);
    EXPECT_EQ(Random_next(&r, 32), -723955400);
    EXPECT_EQ(Random_next(&r, 32), 1033096058);

    // A draw moves the seed, so each check reseeds to see the same first draw. Read as unsigned,
    // -1155484576 is 3139482720, and divided by 2^32 that is about 0.730968, the float and double
    // expected below.
    Random_setSeed(&r, 0);
    EXPECT_EQ(Random_nextInt(&r, 10), 0);
    Random_setSeed(&r, 0);
    EXPECT_FLOAT_EQ(Random_nextFloat(&r), 0.73096776f);
    Random_setSeed(&r, 0);
    EXPECT_DOUBLE_EQ(Random_nextDouble(&r), 0.730967787376657);
}

TEST(Random, NextIntOfOneIsZeroAndStillSteps)
{
    Random r, ref;
    Random_setSeed(&r, 42);
    Random_setSeed(&ref, 42);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(Random_nextInt(&r, 1), 0);
        // ref takes exactly one step per round, so equal seeds show that a bound of 1 still costs
        // one draw.
        Random_next(&ref, 32);
        EXPECT_EQ(r.seed, ref.seed);
    }
}

// Values checked against the reference generator for seed 42.
TEST(Random, BoundedIntsForPowerOfTwoAndOtherBounds)
{
    struct Case {
        int32_t bound;
        // A negative entry leaves only the range check, since a real result cannot be negative.
        int32_t expected[4];
    };
    const Case cases[] = {
        {16, {11, 0, 10, 0}},
        {100, {30, 63, 48, 84}},
        {3, {2, 0, 0, 2}},
        {1 << 30, {-1, -1, -1, -1}},  // only checked for range below
    };
    for (const Case& c : cases) {
        Random r;
        Random_setSeed(&r, 42);
        for (int i = 0; i < 4; i++) {
            int32_t v = Random_nextInt(&r, c.bound);
            EXPECT_GE(v, 0);
            EXPECT_LT(v, c.bound);
            if (c.expected[i] >= 0) {
                EXPECT_EQ(v, c.expected[i]) << "bound " << c.bound << " draw " << i;
            }
        }
    }
}

TEST(Random, RejectionLoopStepsMoreThanOnceForAwkwardBounds)
{
    // With a bound just above 2^30 about half the draws fall in the
    // incomplete last block and are rejected: some call must step twice.
    const int32_t bound = (1 << 30) + 1;
    Random r;
    Random_setSeed(&r, 7);
    bool sawRetry = false;
    for (int i = 0; i < 64 && !sawRetry; i++) {
        // The copy takes one step while r is left alone, so differing seeds afterwards mean the
        // call on r stepped again.
        Random probe = r;
        Random_next(&probe, 32);  // where one step would leave us
        int32_t v = Random_nextInt(&r, bound);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, bound);
        if (probe.seed != r.seed) sawRetry = true;
    }
    EXPECT_TRUE(sawRetry);
}

TEST(Random, GaussianCachesItsSecondValue)
{
    Random r;
    Random_setSeed(&r, 0);
    double first = Random_nextGaussian(&r);
    EXPECT_TRUE(r.haveNextNextGaussian);
    int64_t seedAfterFirst = r.seed;
    double second = Random_nextGaussian(&r);
    EXPECT_EQ(r.seed, seedAfterFirst) << "the cached value must not step the generator";
    EXPECT_FALSE(r.haveNextNextGaussian);
    EXPECT_NEAR(first, 0.8025330637390305, 1e-15);
    EXPECT_NEAR(second, -0.9015460884175122, 1e-15);
    // Reseeding drops the cache.
    Random_nextGaussian(&r);
    // The third Gaussian filled the cache again, so only the reseed can have cleared the flag.
    Random_setSeed(&r, 0);
    EXPECT_FALSE(r.haveNextNextGaussian);
}

TEST(Random, GeneratorsSeededFromOneTimeDiffer)
{
    Random a, b;
    Random_initFromTime(&a, 1766150000000000000LL);
    Random_initFromTime(&b, 1766150000000000000LL);
    EXPECT_NE(a.seed, b.seed);
    // Bits 48 and up must be clear: the state is 48 bits wide.
    EXPECT_EQ(a.seed & ~((1LL << 48) - 1), 0);
    double m = Math_random();
    EXPECT_GE(m, 0.0);
    EXPECT_LT(m, 1.0);
}
