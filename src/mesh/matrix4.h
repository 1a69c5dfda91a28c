// 4 x 4 float matrices kept column by column as OpenGL keeps them, with the
// fixed-function stack's operations, for posing models on the CPU.
#pragma once

struct Matrix4 {
    float m[16];  // column-major: m[12], m[13], m[14] hold the translation
};

void Matrix4_identity(Matrix4* a);
// Each multiplies a on the right, as glTranslatef, glRotatef and glScalef do.
void Matrix4_translate(Matrix4* a, float x, float y, float z);
// Degrees about a unit axis.
void Matrix4_rotate(Matrix4* a, float degrees, float x, float y, float z);
void Matrix4_scale(Matrix4* a, float x, float y, float z);
// out = a applied to the point (x, y, z).
void Matrix4_transformPoint(const Matrix4* a, float x, float y, float z, float out[3]);
// out = the 3 x 3 part of a applied to the direction (x, y, z).
void Matrix4_transformDirection(const Matrix4* a, float x, float y, float z, float out[3]);
