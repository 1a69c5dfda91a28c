// Particles: creation of the three kinds, their tick, and the engine's two
// layers with their removal in one stable pass.
#include "entity/particle.h"

#include <cmath>
#include <cstdlib>

#include "base/math_tables.h"
#include "base/random.h"
#include "world/block.h"

// Keeps short-lived particles in two growing arrays, one for terrain pieces and one for the rest,
// and moves them each tick. A caller fills a Particle with one of the init functions, may adjust
// it with Particle_setPower or Particle_scale, and hands it to ParticleEngine_add, which stores a
// copy. Particle_tick only marks a spent particle as removed; ParticleEngine_tick then closes the
// gap.
void ParticleEngine_init(ParticleEngine* engine, Level* level, uint32_t terrainTexture, uint32_t particleTexture)
{
    // Frees what the engine held, so its layers must be zeroed or previously set up, not raw
    // memory.
    ParticleEngine_destroy(engine);
    engine->level = level;
    engine->layers[PARTICLE_LAYER_SHEET].texture = particleTexture;
    engine->layers[PARTICLE_LAYER_TERRAIN].texture = terrainTexture;
}

void ParticleEngine_destroy(ParticleEngine* engine)
{
    for (ParticleLayer& layer : engine->layers) {
        free(layer.particles);
        layer = ParticleLayer{};
    }
    engine->level = nullptr;
}

void ParticleEngine_clear(ParticleEngine* engine)
{
    // The arrays stay allocated for the next particles.
    for (ParticleLayer& layer : engine->layers) layer.count = 0;
}

// Returns the layer's new count, or 0 when the particle was not stored. Growing may move the
// array, so pointers into a layer do not outlast an add.
int32_t ParticleEngine_add(ParticleEngine* engine, const Particle* particle)
{
    ParticleLayer* layer =
        &engine->layers[particle->particleType == PARTICLE_TERRAIN ? PARTICLE_LAYER_TERRAIN : PARTICLE_LAYER_SHEET];
    if (layer->count == layer->capacity) {
        int32_t capacity = layer->capacity == 0 ? PARTICLE_LAYER_FIRST_CAPACITY : layer->capacity * 2;
        if (capacity <= layer->capacity) return 0;
        // A failed realloc leaves the old block alone, so the layer stays whole and only the new
        // particle is lost.
        void* grown = realloc(layer->particles, (size_t)capacity * sizeof(Particle));
        if (!grown) return 0;
        layer->particles = (Particle*)grown;
        layer->capacity = capacity;
    }
    layer->particles[layer->count++] = *particle;
    return layer->count;
}

void ParticleEngine_tick(ParticleEngine* engine)
{
    for (ParticleLayer& layer : engine->layers) {
        int32_t kept = 0;
        for (int32_t i = 0; i < layer.count; i++) {
            Particle* p = &layer.particles[i];
            Particle_tick(p);
            if (p->e.removed) continue;
            // Survivors slide down in order: of slots 0 to 4 with 1 and 3 removed, 2 and 4 move to
            // 1 and 2.
            if (kept != i) layer.particles[kept] = *p;
            kept++;
        }
        layer.count = kept;
    }
}

static float signedRandom()
{
    return (float)(Math_random() * 2.0 - 1.0);
}

void Particle_init(Particle* p, Level* level, float x, float y, float z, float xa, float ya, float za)
{
    *p = Particle{};
    Entity_init(&p->e, level);
    Entity* e = &p->e;
    e->heightOffset = 0.1f;
    Entity_setSize(e, 0.2f, 0.2f);
    Entity_setPos(e, x, y, z);
    p->texIndex = 0;
    p->gravity = 0.0f;
    p->red = p->green = p->blue = 1.0f;
    e->xd = signedRandom() * 0.4f + xa;
    e->yd = signedRandom() * 0.4f + ya;
    e->zd = signedRandom() * 0.4f + za;
    float r1 = (float)Math_random();
    float r2 = (float)Math_random();
    // Lies between 0.15 and 0.45, so the scaled speed is 0.06 to 0.18 before the lift. The speed
    // passed in therefore sets only the direction, not how fast the particle goes.
    float s = (r1 + r2 + 1.0f) * 0.15f;
    float d = Math_sqrt(e->xd * e->xd + e->yd * e->yd + e->zd * e->zd);
    if (d > 0.0f) {
        e->xd = e->xd / d * s * 0.4f;
        e->yd = e->yd / d * s * 0.4f + 0.1f;
        e->zd = e->zd / d * s * 0.4f;
    } else {
        // No direction to scale: only the upward bias is left.
        e->xd = 0.0f;
        e->yd = 0.1f;
        e->zd = 0.0f;
    }
    p->uOffset = (float)Math_random() * 3.0f;
    p->vOffset = (float)Math_random() * 3.0f;
    p->size = (float)(Math_random() * 0.5 + 0.5);
    e->makeStepSound = 0;
    p->age = 0;
    // From 4 to 40 ticks, mostly short: a draw of 0.5 gives 7. The 0.1 keeps the divisor off zero.
    p->lifetime = (int32_t)(4.0 / (Math_random() * 0.9 + 0.1));
}

void TerrainParticle_init(Particle* p, Level* level, float x, float y, float z, float xa, float ya, float za,
                          const BlockType* type)
{
    // Must come first, as it resets the whole particle; the type is read without a null test.
    Particle_init(p, level, x, y, z, xa, ya, za);
    p->particleType = PARTICLE_TERRAIN;
    p->texIndex = (int32_t)type->textureId;
    p->gravity = type->particleGravity;
    p->red = p->green = p->blue = 0.6f;
}

void SmokeParticle_init(Particle* p, Level* level, float x, float y, float z)
{
    Particle_init(p, level, x, y, z, 0.0f, 0.0f, 0.0f);
    p->particleType = PARTICLE_SMOKE;
    // The upward bias shrinks as well, from 0.1 to 0.01.
    p->e.xd *= 0.1f;
    p->e.yd *= 0.1f;
    p->e.zd *= 0.1f;
    float grey = (float)(Math_random() * 0.3);
    p->red = p->green = p->blue = grey;
    p->e.noPhysics = 1;
    p->lifetime = (int32_t)(8.0 / (Math_random() * 0.8 + 0.2));
}

void WaterDropParticle_init(Particle* p, Level* level, float x, float y, float z)
{
    Particle_init(p, level, x, y, z, 0.0f, 0.0f, 0.0f);
    p->particleType = PARTICLE_WATER_DROP;
    p->e.xd *= 0.3f;
    p->e.yd = (float)Math_random() * 0.2f + 0.1f;
    p->e.zd *= 0.3f;
    p->red = p->green = p->blue = 1.0f;
    p->texIndex = 16;
    Entity_setSize(&p->e, 0.01f, 0.01f);
    p->lifetime = (int32_t)(8.0 / (Math_random() * 0.8 + 0.2));
}

void Particle_setPower(Particle* p, float f)
{
    p->e.xd *= f;
    // The lift of 0.1 is left out of the scaling: 0.15 at power 2 becomes 0.2, not 0.3.
    p->e.yd = (p->e.yd - 0.1f) * f + 0.1f;
    p->e.zd *= f;
}

void Particle_scale(Particle* p, float f)
{
    p->size *= f;
    Entity_setSize(&p->e, 0.2f * f, 0.2f * f);
}

static void tickWaterDrop(Particle* p)
{
    Entity* e = &p->e;
    double vy = (double)e->yd - 0.06;
    e->yd = (float)vy;
    // Kept aside so that the next tick's speed comes from these values, whatever Entity_move does
    // to the fields.
    float xa = e->xd, ya = e->yd, za = e->zd;
    Entity_move(e, xa, ya, za);
    e->xd = xa * 0.98f;
    e->yd = ya * 0.98f;
    e->zd = za * 0.98f;
    // Drops count their lifetime down instead of raising age: one of 8 goes on its ninth tick,
    // unless the ground takes it sooner.
    if (p->lifetime-- <= 0) Entity_remove(e);
    if (e->onGround) {
        if (Math_random() < 0.5) Entity_remove(e);
        e->xd *= 0.7f;
        e->zd *= 0.7f;
    }
}

void Particle_tick(Particle* p)
{
    Entity* e = &p->e;
    Entity_beginTick(e);
    if (p->particleType == PARTICLE_WATER_DROP) {
        tickWaterDrop(p);
        return;
    }
    // A lifetime of 4 lasts through ages 0 to 3 and ends on the fifth tick. The rest of that tick
    // still runs.
    if (p->age++ >= p->lifetime) Entity_remove(e);
    float vy, friction;
    if (p->particleType == PARTICLE_SMOKE) {
        // The puff shrinks through tiles 7 .. 0; on its last tick the formula
        // reaches -1, which is not a tile.
        int32_t tile = p->lifetime > 0 ? 7 - p->age * 8 / p->lifetime : 0;
        // With a lifetime of 16, age 1 shows tile 7 and age 8 tile 3; age 16 gives -1, held at 0.
        p->texIndex = tile < 0 ? 0 : tile;
        vy = e->yd + 0.004f;
        friction = 0.96f;
    } else {
        vy = e->yd - p->gravity * 0.04f;
        friction = 0.98f;
    }
    e->yd = vy;
    float xa = e->xd, za = e->zd;
    Entity_move(e, xa, vy, za);
    e->xd = xa * friction;
    e->yd = vy * friction;
    e->zd = za * friction;
    if (e->onGround) {
        e->xd *= 0.7f;
        e->zd *= 0.7f;
    }
}
