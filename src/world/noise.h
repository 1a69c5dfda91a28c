// Noise fields for the level generator: Perlin's improved noise, sums of its
// octaves, and one noise displaced by another. Permutations come from a Random.
#pragma once
#include <cstdint>

#include "base/random.h"

struct Noise;
typedef double (*NoiseComputeFn)(const Noise* noise, double x, double y);

// Every noise kind starts with its evaluation function.
struct Noise {
    NoiseComputeFn compute;
};

struct ImprovedNoise {
    Noise base;
    int32_t perm[512];  // 256..511 repeat 0..255
};

struct OctaveNoise {
    Noise base;
    ImprovedNoise* octaves;  // owned
    int32_t octaveCount;
};

struct CombinedNoise {
    Noise base;
    const Noise* first;   // not owned
    const Noise* second;  // not owned; displaces first's x
};

// Draws the permutation: exactly 256 draws from random.
void ImprovedNoise_init(ImprovedNoise* noise, Random* random);
double ImprovedNoise_noise(const ImprovedNoise* noise, double x, double y, double z);

// Octave 0 is the finest; each further one has half the frequency and twice
// the amplitude. Returns false (and holds no octaves) when out of memory.
bool OctaveNoise_init(OctaveNoise* noise, Random* random, int count);
double OctaveNoise_compute(const Noise* noise, double x, double y);
void OctaveNoise_free(OctaveNoise* noise);

void CombinedNoise_init(CombinedNoise* noise, const Noise* first, const Noise* second);
double CombinedNoise_compute(const Noise* noise, double x, double y);

inline double Noise_compute(const Noise* noise, double x, double y)
{
    return noise->compute(noise, x, y);
}
