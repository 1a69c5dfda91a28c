// Arithmetic the generator may rely on to give the same bits everywhere: our own
// sine, exponential and power built from + - * / only, a seeded random stream and
// tileable value and cell noise. Library maths (sin, exp, pow) could be folded at
// compile time with different rounding than at run time, so none is used.
#pragma once
#include <cstdint>

constexpr double kPi = 3.14159265358979323846;

double Sm_sin(double x);
double Sm_cos(double x);
double Sm_exp(double x);
double Sm_log2(double x);           // x > 0
double Sm_pow(double x, double y);  // x > 0
double Sm_tanh(double x);
double Sm_clamp(double v, double lo, double hi);
double Sm_smooth(double t);  // smoothstep on 0..1
int Sm_floor(double x);

uint32_t Hash_u32(uint32_t x);
uint32_t Hash_3(int x, int y, uint32_t seed);
// Uniform in [0, 1) from a lattice point and a seed.
double Hash_unit(int x, int y, uint32_t seed);

// A small seeded random stream (xorshift-multiply).
struct Rng {
    uint64_t state;
};
Rng Rng_make(uint64_t seed);
uint32_t Rng_next(Rng& r);
double Rng_unit(Rng& r);  // [0, 1)
double Rng_range(Rng& r, double lo, double hi);
int Rng_int(Rng& r, int n);  // 0 .. n-1
double Rng_gauss(Rng& r);    // roughly normal, mean 0, deviation 1

// Value noise in 0..1 on a lattice of cell pixels, repeating every wrap pixels
// (wrap a multiple of cell).
double Noise_value(double x, double y, int cell, int wrap, uint32_t seed);
// Sum of octaves from cell down to 1 pixel (halving), weights halving, in 0..1.
double Noise_fbm(double x, double y, int cell, int wrap, uint32_t seed);
// Cell noise: distances to the nearest and second nearest feature point (one per
// cell; cells per side cells across a pattern repeating every wrap pixels) and the
// nearest's id.
struct CellHit {
    double d1, d2;
    uint32_t id;
};
CellHit Noise_cells(double x, double y, int cells, int wrap, uint32_t seed);
