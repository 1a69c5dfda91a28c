// Recording half of the tessellator: no OpenGL here, so block shapes can be
// tessellated headless. The draw itself goes through Tessellator_drawFn.
#include "mesh/tessellator.h"

void (*Tessellator_drawFn)(const Tessellator* t) = nullptr;
void (*Tessellator_normalFn)(float x, float y, float z) = nullptr;

void Tessellator_setNormal(float x, float y, float z)
{
    if (Tessellator_normalFn) Tessellator_normalFn(x, y, z);
}

void Tessellator_begin(Tessellator* t)
{
    t->vertices = 0;
    t->hasTexture = 0;
    t->hasColor = 0;
    t->noColor = 0;
}

void Tessellator_tex(Tessellator* t, float u, float v)
{
    t->hasTexture = 1;
    t->u = u;
    t->v = v;
}

void Tessellator_color(Tessellator* t, float r, float g, float b)
{
    if (t->noColor) return;
    t->hasColor = 1;
    t->r = r;
    t->g = g;
    t->b = b;
}

void Tessellator_noColor(Tessellator* t, int flag)
{
    t->noColor = flag != 0;
}

void Tessellator_vertex(Tessellator* t, float x, float y, float z)
{
    int n = t->vertices;
    float* p = &t->vertexBuffer[n * 3];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    if (t->hasTexture) {
        t->texCoordBuffer[n * 2] = t->u;
        t->texCoordBuffer[n * 2 + 1] = t->v;
    }
    if (t->hasColor) {
        float* c = &t->colorBuffer[n * 3];
        c[0] = t->r;
        c[1] = t->g;
        c[2] = t->b;
    }
    t->vertices = n + 1;
    if (t->vertices == TESSELLATOR_MAX_VERTICES) Tessellator_flush(t);
}

void Tessellator_vertexUV(Tessellator* t, float x, float y, float z, float u, float v)
{
    t->hasTexture = 1;
    t->u = u;
    t->v = v;
    Tessellator_vertex(t, x, y, z);
}

void Tessellator_end(Tessellator* t)
{
    if (t->vertices > 0) Tessellator_flush(t);
}

void Tessellator_flush(Tessellator* t)
{
    // The flags stay as they are: an overflowing batch goes on in the same mode.
    if (Tessellator_drawFn) Tessellator_drawFn(t);
    t->vertices = 0;
}

void Tessellator_clear(Tessellator* t)
{
    t->vertices = 0;
}
