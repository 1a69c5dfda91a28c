// Deterministic maths and noise for the resource generator.
#include "synth_math.h"

#include <cmath>

// Deterministic arithmetic for the generator, in layers. Flooring, clamping and short series
// supply the elementary functions; integer mixing supplies repeatable values from coordinates or
// from a seeded stream. The noise functions join both: they floor a position to a lattice cell,
// wrap the cell index, hash it and blend or compare the results. Hashes keep no state, while each
// stream draw advances its Rng, so reordering draws changes every later value.
int Sm_floor(double x)
{
    int i = (int)x;
    return (x < i) ? i - 1 : i;
}

double Sm_clamp(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

double Sm_smooth(double t)
{
    t = Sm_clamp(t, 0, 1);
    return t * t * (3 - 2 * t);
}

double Sm_sin(double x)
{
    // Reduce to [-pi, pi], then to [-pi/2, pi/2], then a Taylor series.
    double twoPi = 2 * kPi;
    // Nearest whole number of turns, so the remainder lies within half a turn of zero. The folds
    // below use sin(pi - x) = sin(x) to keep the series argument small, where eleven terms
    // suffice.
    double k = (double)Sm_floor(x / twoPi + 0.5);
    x -= k * twoPi;
    if (x > kPi / 2) x = kPi - x;
    else if (x < -kPi / 2) x = -kPi - x;
    double x2 = x * x, term = x, sum = x;
    for (int n = 1; n < 11; n++) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double Sm_cos(double x)
{
    return Sm_sin(x + kPi / 2);
}

double Sm_exp(double x)
{
    // These limits keep the power of two in range: 700 / ln2 rounds to k = 1010, below the double
    // overflow at 1024.
    if (x < -700) return 0;
    if (x > 700) x = 700;
    const double ln2 = 0.69314718055994530942;
    // Splits x into k * ln2 + r with r at most about 0.35 in size. For x = 1, k = 1 and r = 0.307,
    // so the result is 1.359 * 2 = 2.718.
    int k = Sm_floor(x / ln2 + 0.5);
    double r = x - k * ln2, term = 1, sum = 1;
    for (int n = 1; n < 18; n++) {
        term *= r / n;
        sum += term;
    }
    double p = 1;
    double b = k < 0 ? 0.5 : 2;
    for (int i = 0; i < (k < 0 ? -k : k); i++) p *= b;
    return sum * p;
}

double Sm_log2(double x)
{
    // x = m * 2^e with m in [1, 2); ln(m) by the series of atanh.
    int e = 0;
    while (x >= 2) x *= 0.5, e++;
    while (x < 1) x *= 2, e--;
    // For x = 10 the halvings leave 1.25 and e = 3, so z = 1/9. As m stays below 2, z stays below
    // 1/3 and the series converges fast.
    double z = (x - 1) / (x + 1), z2 = z * z, term = z, sum = 0;
    for (int n = 0; n < 30; n++) {
        sum += term / (2 * n + 1);
        term *= z2;
    }
    return e + 2 * sum / 0.69314718055994530942;
}

double Sm_pow(double x, double y)
{
    return Sm_exp(y * Sm_log2(x) * 0.69314718055994530942);
}

double Sm_tanh(double x)
{
    if (x > 20) return 1;
    if (x < -20) return -1;
    double e = Sm_exp(2 * x);
    return (e - 1) / (e + 1);
}

uint32_t Hash_u32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

uint32_t Hash_3(int x, int y, uint32_t seed)
{
    return Hash_u32((uint32_t)x * 0x9E3779B1U ^ Hash_u32((uint32_t)y * 0x85EBCA77U ^ Hash_u32(seed)));
}

double Hash_unit(int x, int y, uint32_t seed)
{
    return (Hash_3(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

Rng Rng_make(uint64_t seed)
{
    // The added constant keeps seed 0 from giving state 0, which the shifts in Rng_next could
    // never leave.
    Rng r{seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL};
    Rng_next(r);
    return r;
}

uint32_t Rng_next(Rng& r)
{
    r.state ^= r.state >> 12;
    r.state ^= r.state << 25;
    r.state ^= r.state >> 27;
    return (uint32_t)((r.state * 0x2545F4914F6CDD1DULL) >> 32);
}

double Rng_unit(Rng& r)
{
    return (Rng_next(r) >> 8) * (1.0 / 16777216.0);
}

double Rng_range(Rng& r, double lo, double hi)
{
    return lo + (hi - lo) * Rng_unit(r);
}

int Rng_int(Rng& r, int n)
{
    // A non-positive n returns 0 without advancing the stream.
    return n <= 0 ? 0 : (int)(Rng_next(r) % (uint32_t)n);
}

double Rng_gauss(Rng& r)
{
    double s = 0;
    for (int i = 0; i < 6; i++) s += Rng_unit(r);
    // Six uniforms have mean 3 and variance 6/12, so scaling by the square root of 2 gives
    // deviation 1. Results stay within about 4.24 of zero.
    return (s - 3) * 1.41421356;
}

static int wrapIndex(int i, int n)
{
    // The remainder keeps the sign of i: -1 with n = 16 gives -1, then 15.
    i %= n;
    return i < 0 ? i + n : i;
}

double Noise_value(double x, double y, int cell, int wrap, uint32_t seed)
{
    // Lattice points per repeat; a cell larger than wrap would make this 0 and break the modulo in
    // wrapIndex.
    int n = wrap / cell;
    double fx = x / cell, fy = y / cell;
    int ix = Sm_floor(fx), iy = Sm_floor(fy);
    double tx = Sm_smooth(fx - ix), ty = Sm_smooth(fy - iy);
    // Wrapping the neighbour makes the edges meet: with cell 8 and wrap 16, x = 12 blends column 1
    // towards column 0.
    int x0 = wrapIndex(ix, n), x1 = wrapIndex(ix + 1, n);
    int y0 = wrapIndex(iy, n), y1 = wrapIndex(iy + 1, n);
    double a = Hash_unit(x0, y0, seed), b = Hash_unit(x1, y0, seed);
    double c = Hash_unit(x0, y1, seed), d = Hash_unit(x1, y1, seed);
    double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double Noise_fbm(double x, double y, int cell, int wrap, uint32_t seed)
{
    double sum = 0, weight = 1, total = 0;
    for (int c = cell; c >= 1; c /= 2) {
        sum += Noise_value(x, y, c, wrap, seed + (uint32_t)c * 7919U) * weight;
        total += weight;
        weight *= 0.5;
    }
    return sum / total;
}

CellHit Noise_cells(double x, double y, int cells, int wrap, uint32_t seed)
{
    int n = cells;
    double cell = (double)wrap / cells;
    int cx = Sm_floor(x / cell), cy = Sm_floor(y / cell);
    CellHit hit{1e9, 1e9, 0};
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int gx = cx + i, gy = cy + j;
            int wx = wrapIndex(gx, n), wy = wrapIndex(gy, n);
            // The position uses the unwrapped cell and the hash the wrapped one, so a point across
            // the border keeps its true distance yet matches its copy on the other side.
            double px = (gx + Hash_unit(wx, wy, seed)) * cell;
            double py = (gy + Hash_unit(wx, wy, seed ^ 0xA5A5A5U)) * cell;
            double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < hit.d1) {
                // The old nearest becomes second before it is overwritten.
                hit.d2 = hit.d1;
                hit.d1 = d;
                hit.id = Hash_3(wx, wy, seed + 1);
            } else if (d < hit.d2) {
                hit.d2 = d;
            }
        }
    return hit;
}
