// Noise fields: same-seed equality, lattice zeros, the octave bound, the
// combined displacement, and the plane evaluation against the full one.
#include <gtest/gtest.h>

#include <cmath>

#include "world/noise.h"

namespace {

TEST(NoiseTest, SameSeedSameNoiseAndTheNextRecordContinuesTheSequence)
{
    // a and b each build a record from the same seed, while draws replays the random calls alone,
    // so its state can be compared with a.
    Random a, b, draws;
    Random_setSeed(&a, 42);
    Random_setSeed(&b, 42);
    Random_setSeed(&draws, 42);
    ImprovedNoise n1, n2, n3;
    ImprovedNoise_init(&n1, &a);
    ImprovedNoise_init(&n2, &b);
    // Exactly 256 draws per record.
    for (int i = 0; i < 256; i++) Random_nextInt(&draws, 256 - i);
    // Equal seeds mean the record used up exactly this many draws. One draw more or less would
    // shift everything generated afterwards from the same Random.
    EXPECT_EQ(a.seed, draws.seed);
    // Built from the state a was left in, this record must hold a different table from n1.
    ImprovedNoise_init(&n3, &a);
    bool differs = false;
    for (int i = 0; i < 50; i++) {
        double x = i * 0.37 - 7.1, y = i * 0.91 + 3.3;
        EXPECT_EQ(Noise_compute(&n1.base, x, y), Noise_compute(&n2.base, x, y));
        differs |= Noise_compute(&n1.base, x, y) != Noise_compute(&n3.base, x, y);
    }
    EXPECT_TRUE(differs);
    // The second half of the table repeats the first, so an index up to 511 finds the same entry
    // as its low eight bits.
    for (int i = 0; i < 256; i++) EXPECT_EQ(n1.perm[i], n1.perm[i + 256]);
}

TEST(NoiseTest, LatticePointsAreZero)
{
    Random r;
    Random_setSeed(&r, 3);
    ImprovedNoise n;
    ImprovedNoise_init(&n, &r);
    // The range takes in negative coordinates and goes past 256, where the table repeats.
    for (int x = -300; x <= 300; x += 37)
        for (int y = -5; y <= 5; y++) {
            EXPECT_EQ(ImprovedNoise_noise(&n, x, y, 0), 0.0);
            EXPECT_EQ(ImprovedNoise_noise(&n, x, y, 17), 0.0);
            EXPECT_EQ(Noise_compute(&n.base, x, y), 0.0);
        }
}

TEST(NoiseTest, PlaneEvaluationEqualsTheFullFunctionAtZEqualsZero)
{
    Random r;
    Random_setSeed(&r, 11);
    ImprovedNoise n;
    ImprovedNoise_init(&n, &r);
    Random points;
    Random_setSeed(&points, 5);
    for (int i = 0; i < 20000; i++) {
        double x = (Random_nextDouble(&points) - 0.5) * 2000.0;
        double y = (Random_nextDouble(&points) - 0.5) * 2000.0;
        // The comparison is exact, so the plane version must round just as the full one does. Even
        // a reordered sum could break it.
        ASSERT_EQ(Noise_compute(&n.base, x, y), ImprovedNoise_noise(&n, x, y, 0.0)) << x << "," << y;
    }
}

TEST(NoiseTest, EightOctavesVanishAtTheOriginAndStayBelowTheirAmplitudeSum)
{
    Random r;
    Random_setSeed(&r, 8);
    OctaveNoise o;
    ASSERT_TRUE(OctaveNoise_init(&o, &r, 8));
    EXPECT_EQ(Noise_compute(&o.base, 0, 0), 0.0);
    double largest = 0;
    for (int x = -600; x < 600; x += 7)
        for (int y = -600; y < 600; y += 13)
            largest = std::fmax(largest, std::fabs(Noise_compute(&o.base, x * 1.3, y * 0.7)));
    // The bound is the sum of the eight amplitudes, 1 + 2 + 4 and so on up to 128, which makes
    // 255.
    EXPECT_LT(largest, 255.0);
    EXPECT_GT(largest, 10.0);  // and it is not flat

    // Octave i is the record's i-th noise at 1/2^i of the frequency, 2^i louder.
    double sum = 0, s = 1;
    // The terms are added from the first octave up, since the result is compared exactly. Octave
    // 3, for example, is sampled at an eighth of the coordinates and weighted by 8.
    for (int i = 0; i < 8; i++, s *= 2) sum += ImprovedNoise_noise(&o.octaves[i], 123.4 / s, -56.7 / s, 0) * s;
    EXPECT_EQ(Noise_compute(&o.base, 123.4, -56.7), sum);
    OctaveNoise_free(&o);
    EXPECT_EQ(o.octaves, nullptr);
}

TEST(NoiseTest, CombinedNoiseDisplacesXByTheSecond)
{
    Random r;
    Random_setSeed(&r, 9);
    OctaveNoise first, second;
    OctaveNoise_init(&first, &r, 4);
    // The second set goes on from the state the first left in r, so the two differ.
    OctaveNoise_init(&second, &r, 4);
    CombinedNoise c;
    CombinedNoise_init(&c, &first.base, &second.base);
    for (double x : {-10.5, 0.25, 77.7})
        for (double y : {-3.0, 1.5}) {
            double d = Noise_compute(&second.base, x, y);
            // The second noise shifts x alone; y reaches the first noise unchanged.
            EXPECT_EQ(Noise_compute(&c.base, x, y), Noise_compute(&first.base, x + d, y));
        }
    OctaveNoise_free(&first);
    OctaveNoise_free(&second);
}

}  // namespace
