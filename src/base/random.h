// The 48-bit linear congruential generator of java.util.Random, bit for bit
// (level files store its state, and generated levels depend on its sequence).
#pragma once
#include <cstdint>

struct Random {
    int64_t seed;  // only the low 48 bits are ever set
    double nextNextGaussian;
    uint8_t haveNextNextGaussian;
};

void Random_setSeed(Random* r, int64_t s);
// Seeds from a time the caller reads (Platform_seedTime: the wall clock's
// seconds in nanoseconds plus the process's milliseconds) mixed with a
// process-wide uniquifier, so two generators seeded in the same instant differ.
void Random_initFromTime(Random* r, int64_t seedTime);
int32_t Random_next(Random* r, int bits);
int32_t Random_nextInt(Random* r, int32_t n);
float Random_nextFloat(Random* r);
double Random_nextDouble(Random* r);
double Random_nextGaussian(Random* r);

// A shared generator for code that needs no stream of its own. Programs seed it
// once at start with Math_seedRandom(Platform_seedTime()); drawn from before
// that, it is seeded with time 0.
double Math_random();
void Math_seedRandom(int64_t seedTime);
