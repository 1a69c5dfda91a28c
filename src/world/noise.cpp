// Perlin's improved gradient noise and the octave and combined noises built on it.
#include "world/noise.h"

#include <cmath>
#include <cstdlib>

static inline double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

static inline double lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

static inline double grad(int hash, double x, double y, double z)
{
    int h = hash & 15;
    double u = h < 8 ? x : y;
    double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

static double improvedCompute(const Noise* noise, double x, double y);

void ImprovedNoise_init(ImprovedNoise* noise, Random* random)
{
    noise->base.compute = improvedCompute;
    int32_t* p = noise->perm;
    for (int i = 0; i < 256; i++) p[i] = i;
    for (int i = 0; i < 256; i++) {
        int j = i + Random_nextInt(random, 256 - i);
        int32_t t = p[i];
        p[i] = p[j];
        p[j] = t;
        p[i + 256] = p[i];
    }
}

double ImprovedNoise_noise(const ImprovedNoise* noise, double x, double y, double z)
{
    const int32_t* p = noise->perm;
    double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int X = (int)fx & 255, Y = (int)fy & 255, Z = (int)fz & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    double u = fade(x), v = fade(y), w = fade(z);
    int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return lerp(w,
                lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                     lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

// Gradient coefficients per hash in the plane z = 0: grad(h, x, y, 0) is
// gx*x + gy*y, the same value as the branching form (up to the sign of a zero).
static const double gradX[16] = {1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0, 1, 0, -1, 0};
static const double gradY[16] = {1, 1, -1, -1, 0, 0, 0, 0, 1, -1, 1, -1, 1, -1, 1, -1};

// floor() without the library call; exact, with the library for huge values.
static inline double floorFast(double v)
{
    if (!(v > -2147483648.0 && v < 2147483647.0)) return std::floor(v);
    double t = (double)(int)v;
    return t > v ? t - 1.0 : t;
}

static inline double grad2(int hash, double x, double y)
{
    int h = hash & 15;
    return gradX[h] * x + gradY[h] * y;
}

// The plane z = 0: the fade weight of z is 0, so the outer blend yields its
// first argument exactly and the z-1 corners need not be computed.
static inline double noise2(const int32_t* p, double x, double y)
{
    double fx = floorFast(x), fy = floorFast(y);
    int X = (int)fx & 255, Y = (int)fy & 255;
    x -= fx;
    y -= fy;
    double u = fade(x), v = fade(y);
    int A = p[X] + Y, B = p[X + 1] + Y;
    int AA = p[A], AB = p[A + 1], BA = p[B], BB = p[B + 1];
    return lerp(v, lerp(u, grad2(p[AA], x, y), grad2(p[BA], x - 1, y)),
                lerp(u, grad2(p[AB], x, y - 1), grad2(p[BB], x - 1, y - 1)));
}

static double improvedCompute(const Noise* noise, double x, double y)
{
    return noise2(((const ImprovedNoise*)noise)->perm, x, y);
}

bool OctaveNoise_init(OctaveNoise* noise, Random* random, int count)
{
    noise->base.compute = OctaveNoise_compute;
    noise->octaveCount = 0;
    noise->octaves = count > 0 ? (ImprovedNoise*)malloc(sizeof(ImprovedNoise) * (size_t)count) : nullptr;
    if (!noise->octaves) return count <= 0;
    noise->octaveCount = count;
    for (int i = 0; i < count; i++) ImprovedNoise_init(&noise->octaves[i], random);
    return true;
}

double OctaveNoise_compute(const Noise* noise, double x, double y)
{
    const OctaveNoise* o = (const OctaveNoise*)noise;
    double sum = 0.0;
    double s = 1.0;
    for (int i = 0; i < o->octaveCount; i++) {
        // Dividing by a power of two is exact, so the reciprocal gives the same value.
        double inv = 1.0 / s;
        sum += noise2(o->octaves[i].perm, x * inv, y * inv) * s;
        s *= 2.0;
    }
    return sum;
}

void OctaveNoise_free(OctaveNoise* noise)
{
    free(noise->octaves);
    noise->octaves = nullptr;
    noise->octaveCount = 0;
}

void CombinedNoise_init(CombinedNoise* noise, const Noise* first, const Noise* second)
{
    noise->base.compute = CombinedNoise_compute;
    noise->first = first;
    noise->second = second;
}

double CombinedNoise_compute(const Noise* noise, double x, double y)
{
    const CombinedNoise* c = (const CombinedNoise*)noise;
    double d = Noise_compute(c->second, x, y);
    return Noise_compute(c->first, x + d, y);
}
