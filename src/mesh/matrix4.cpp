// The matrix stack's operations on one matrix, multiplied in the order the
// fixed-function pipeline multiplies them.
#include "mesh/matrix4.h"

#include <cmath>

void Matrix4_identity(Matrix4* a)
{
    for (int i = 0; i < 16; i++) a->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// a = a * b.
static void multiply(Matrix4* a, const Matrix4* b)
{
    Matrix4 r;
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++) {
            float s = 0.0f;
            for (int k = 0; k < 4; k++) s += a->m[k * 4 + row] * b->m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    *a = r;
}

void Matrix4_translate(Matrix4* a, float x, float y, float z)
{
    // Only the last column changes.
    for (int row = 0; row < 4; row++) a->m[12 + row] += a->m[row] * x + a->m[4 + row] * y + a->m[8 + row] * z;
}

// Columns i and j become c * i + s * j and c * j - s * i: a turn about one axis.
static void turnColumns(Matrix4* a, int i, int j, float c, float s)
{
    for (int row = 0; row < 4; row++) {
        const float u = a->m[i * 4 + row], v = a->m[j * 4 + row];
        a->m[i * 4 + row] = c * u + s * v;
        a->m[j * 4 + row] = c * v - s * u;
    }
}

void Matrix4_rotate(Matrix4* a, float degrees, float x, float y, float z)
{
    const double radians = (double)degrees * M_PI / 180.0;
    const float s = (float)std::sin(radians), c = (float)std::cos(radians), t = 1.0f - c;
    // The models turn only about the axes themselves.
    if (x == 1.0f && y == 0.0f && z == 0.0f) {
        turnColumns(a, 1, 2, c, s);
        return;
    }
    if (x == 0.0f && y == 1.0f && z == 0.0f) {
        turnColumns(a, 2, 0, c, s);
        return;
    }
    if (x == 0.0f && y == 0.0f && z == 1.0f) {
        turnColumns(a, 0, 1, c, s);
        return;
    }
    Matrix4 r;
    Matrix4_identity(&r);
    r.m[0] = x * x * t + c;
    r.m[1] = y * x * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    multiply(a, &r);
}

void Matrix4_scale(Matrix4* a, float x, float y, float z)
{
    for (int row = 0; row < 4; row++) {
        a->m[row] *= x;
        a->m[4 + row] *= y;
        a->m[8 + row] *= z;
    }
}

void Matrix4_transformPoint(const Matrix4* a, float x, float y, float z, float out[3])
{
    for (int row = 0; row < 3; row++) out[row] = a->m[row] * x + a->m[4 + row] * y + a->m[8 + row] * z + a->m[12 + row];
}

void Matrix4_transformDirection(const Matrix4* a, float x, float y, float z, float out[3])
{
    for (int row = 0; row < 3; row++) out[row] = a->m[row] * x + a->m[4 + row] * y + a->m[8 + row] * z;
}
