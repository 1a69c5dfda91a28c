// Drawing the particle engine: camera-facing quads, one batch per layer.
#pragma once

struct Entity;
struct ParticleEngine;

// Draws both layers as seen by viewer, positions interpolated by pt. An empty
// layer binds nothing and draws nothing.
void ParticleEngine_render(const ParticleEngine* engine, const Entity* viewer, float pt);
