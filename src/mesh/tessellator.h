// The quad batcher every drawing module records into: vertices, texture
// coordinates and colours in fixed inline buffers, drawn in one call.
#pragma once
#include <cstdint>

enum { TESSELLATOR_MAX_VERTICES = 0x40000 };  // a multiple of 4: a flush never splits a quad

struct Tessellator {
    float vertexBuffer[TESSELLATOR_MAX_VERTICES * 3];
    float texCoordBuffer[TESSELLATOR_MAX_VERTICES * 2];
    float colorBuffer[TESSELLATOR_MAX_VERTICES * 3];
    int32_t vertices;
    int32_t hasTexture;
    float u, v;
    int32_t hasColor;
    float r, g, b;
    int32_t noColor;
};

// Draws what a tessellator holds. The client installs the OpenGL one at
// start-up (Tessellator_installGl); headless code leaves it null, and a flush
// then only empties the batch.
extern void (*Tessellator_drawFn)(const Tessellator* t);
// Sets OpenGL's current normal for a lit batch (blocks drawn as entities);
// installed with the draw, a no-op headless. Vertices carry no normal.
extern void (*Tessellator_normalFn)(float x, float y, float z);
void Tessellator_setNormal(float x, float y, float z);

void Tessellator_begin(Tessellator* t);
void Tessellator_tex(Tessellator* t, float u, float v);
void Tessellator_color(Tessellator* t, float r, float g, float b);
void Tessellator_noColor(Tessellator* t, int flag);
void Tessellator_vertex(Tessellator* t, float x, float y, float z);
void Tessellator_vertexUV(Tessellator* t, float x, float y, float z, float u, float v);
void Tessellator_end(Tessellator* t);
void Tessellator_flush(Tessellator* t);
void Tessellator_clear(Tessellator* t);
