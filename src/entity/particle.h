// Particles: block fragments, smoke and water drops that only move and are
// drawn. The engine keeps them by value in two growable layers by texture.
#pragma once
#include <cstdint>

#include "entity/entity.h"

struct BlockType;

enum { PARTICLE_TERRAIN = 0, PARTICLE_SMOKE = 1, PARTICLE_WATER_DROP = 2 };

struct Particle {
    Entity e;
    int32_t particleType;    // PARTICLE_*
    int32_t texIndex;        // terrain atlas tile for fragments, else a tile of the particle sheet
    float uOffset, vOffset;  // 0..3: the quarter of the tile a fragment shows
    float size;
    int32_t lifetime;
    int32_t age;
    float gravity;
    float red, green, blue;  // tint, multiplied by the brightness when drawn
};

enum {
    PARTICLE_LAYER_SHEET = 0,    // smoke and water drops, the particle sheet
    PARTICLE_LAYER_TERRAIN = 1,  // block fragments, the terrain atlas
    PARTICLE_LAYER_COUNT = 2,
    PARTICLE_LAYER_FIRST_CAPACITY = 64,
};

struct ParticleLayer {
    uint32_t texture;
    Particle* particles;
    int32_t count;
    int32_t capacity;
};

struct ParticleEngine {
    Level* level;
    ParticleLayer layers[PARTICLE_LAYER_COUNT];
};

// Empty layers with the two textures (the particle sheet's id may be 0 when
// nothing draws). Storage from an earlier init is released.
void ParticleEngine_init(ParticleEngine* engine, Level* level, uint32_t terrainTexture, uint32_t particleTexture = 0);
void ParticleEngine_destroy(ParticleEngine* engine);
// Drops every particle (a new level); the storage is kept.
void ParticleEngine_clear(ParticleEngine* engine);
// Appends a copy to its layer, doubling the layer when full; returns the
// layer's new count, or 0 when no memory could be had (the particle is dropped).
int32_t ParticleEngine_add(ParticleEngine* engine, const Particle* particle);
// Ticks every particle, layer 0 first; the removed ones go in one pass that
// keeps the order of the rest (the drawing order).
void ParticleEngine_tick(ParticleEngine* engine);

// A particle flying off from (x, y, z) with the given motion, randomised and
// given an upward bias (nine draws of Math_random).
void Particle_init(Particle* p, Level* level, float x, float y, float z, float xa, float ya, float za);
void TerrainParticle_init(Particle* p, Level* level, float x, float y, float z, float xa, float ya, float za,
                          const BlockType* type);
void SmokeParticle_init(Particle* p, Level* level, float x, float y, float z);
void WaterDropParticle_init(Particle* p, Level* level, float x, float y, float z);
void Particle_setPower(Particle* p, float f);
void Particle_scale(Particle* p, float f);
// One tick of one particle.
void Particle_tick(Particle* p);
