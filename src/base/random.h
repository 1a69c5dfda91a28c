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
// Seeds from the wall and process clocks mixed with a process-wide uniquifier,
// so two generators seeded in the same instant still differ.
void Random_initFromTime(Random* r);
int32_t Random_next(Random* r, int bits);
int32_t Random_nextInt(Random* r, int32_t n);
float Random_nextFloat(Random* r);
double Random_nextDouble(Random* r);
double Random_nextGaussian(Random* r);

// A shared generator for code that needs no stream of its own.
double Math_random();
