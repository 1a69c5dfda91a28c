// Drawing the particle engine: camera-facing quads, one batch per layer.
#pragma once
#include <cstdint>

struct Entity;
struct ParticleEngine;

// Draws both layers as seen by viewer, positions interpolated by pt. An empty
// layer binds nothing and draws nothing. A sheet layer made without a texture
// draws with *sheet, the particle sheet taken from the cache on first need.
void ParticleEngine_render(const ParticleEngine* engine, const Entity* viewer, float pt, uint32_t* sheet);
