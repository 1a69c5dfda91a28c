// java.util.Random reproduced exactly, plus the shared Math_random generator.
#include "base/random.h"

#include <cmath>

// Draws advance the 48-bit seed of a Random record and return its top bits, so results depend on
// the starting seed and on the number and order of draws. Both seeding functions also clear the
// saved Gaussian. Math_random draws from one static record, seeded on first use if need be.
static const int64_t kMultiplier = 0x5DEECE66DLL;
static const int64_t kAddend = 0xBLL;
static const int64_t kMask = (1LL << 48) - 1;

static uint64_t seedUniquifier = 8682522807148012ULL;

static Random mathRandom;
static bool mathRandomSeeded = false;

static inline void step(Random* r)
{
    r->seed = (int64_t)(((uint64_t)r->seed * (uint64_t)kMultiplier + (uint64_t)kAddend) & (uint64_t)kMask);
}

void Random_setSeed(Random* r, int64_t s)
{
    r->seed = (s ^ kMultiplier) & kMask;
    r->haveNextNextGaussian = 0;
}

void Random_initFromTime(Random* r, int64_t seedTime)
{
    seedUniquifier *= 181783497276652981ULL;
    uint64_t t = (uint64_t)seedTime;
    r->seed = (int64_t)((t ^ seedUniquifier ^ (uint64_t)kMultiplier) & (uint64_t)kMask);
    r->haveNextNextGaussian = 0;
}

int32_t Random_next(Random* r, int bits)
{
    step(r);
    return (int32_t)(r->seed >> (48 - bits));
}

int32_t Random_nextInt(Random* r, int32_t n)
{
    // A power of two scales 31 random bits down: n = 8 keeps the top 3 of them. n = 0 also lands
    // here and gives 0.
    if ((n & -n) == n) {
        step(r);
        return (int32_t)(((int64_t)n * (r->seed >> 17)) >> 31);
    }
    int32_t bits, val;
    // Draws again when bits falls in the last, incomplete run of n values, which would favour
    // small results; the sum turns negative there.
    do {
        step(r);
        bits = (int32_t)(r->seed >> 17);
        val = bits % n;
    } while ((int32_t)((uint32_t)bits - (uint32_t)val + (uint32_t)(n - 1)) < 0);
    return val;
}

float Random_nextFloat(Random* r)
{
    step(r);
    return (float)(int32_t)(r->seed >> 24) * (1.0f / 16777216.0f);
}

double Random_nextDouble(Random* r)
{
    step(r);
    // 26 bits go above 27 from a second step: 53 in all, the precision of a double.
    int64_t a = r->seed >> 22;
    step(r);
    int64_t b = r->seed >> 21;
    return (double)((a << 27) + b) * (1.0 / 9007199254740992.0);
}

double Random_nextGaussian(Random* r)
{
    if (r->haveNextNextGaussian) {
        r->haveNextNextGaussian = 0;
        return r->nextNextGaussian;
    }
    double p, q, s;
    // Polar method: s = 0 is refused because log(s) has no value there.
    do {
        p = 2.0 * Random_nextDouble(r) - 1.0;
        q = 2.0 * Random_nextDouble(r) - 1.0;
        s = p * p + q * q;
    } while (s >= 1.0 || s == 0.0);
    double m = std::sqrt(-2.0 * std::log(s) / s);
    r->nextNextGaussian = q * m;
    r->haveNextNextGaussian = 1;
    return p * m;
}

double Math_random()
{
    if (!mathRandomSeeded) Math_seedRandom(0);
    return Random_nextDouble(&mathRandom);
}

void Math_seedRandom(int64_t seedTime)
{
    Random_initFromTime(&mathRandom, seedTime);
    mathRandomSeeded = true;
}
