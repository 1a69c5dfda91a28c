// The particle engine's layers, its stable removal, and the three kinds'
// lifetimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "entity/block_effects.h"
#include "entity/particle.h"
#include "world/block.h"
#include "world_entities_fixture.h"

// Runs particles through the world's engine tick by tick and reads the results from its two
// layers, sheet and terrain. Particles get in either through ParticleEngine_add or through the
// block effects, which are handed the world and so fill the same layers the tests read. Lifetimes
// are set by hand where an exact tick matters; elsewhere the checks are bounds that hold for
// random values.
class Particles : public WorldEntities {};

TEST_F(Particles, RemovalKeepsTheOrderOfTheRest)
{
    // Terrain fragments floating in the air with lifetimes 0..39 in a shuffled order.
    const int n = 40;
    for (int i = 0; i < n; i++) {
        Particle p;
        TerrainParticle_init(&p, &level, 8.0f, 12.0f, 8.0f, 0.0f, 0.0f, 0.0f, blockTypes[BLOCK_DIRT]);
        // 17 and 40 share no factor, so each lifetime from 0 to 39 occurs once: i = 1 gives 17, i
        // = 2 gives 34, i = 3 gives 51 % 40 = 11.
        p.lifetime = (i * 17) % n;
        p.gravity = 0.0f;
        p.red = (float)i;  // the creation order, read back below
        // The result is the layer's new count. The layer holds particles by value, so p may go out
        // of scope after each turn.
        ASSERT_EQ(ParticleEngine_add(&particles, &p), i + 1);
    }
    ParticleLayer* layer = &particles.layers[PARTICLE_LAYER_TERRAIN];
    for (int tick = 1; tick <= 12; tick++) {
        ParticleEngine_tick(&particles);
        // A particle is removed on the tick after its age reached its lifetime.
        int expected = 0;
        // One fragment expires per tick: 39 are left after tick 1 and 28 after tick 12.
        for (int i = 0; i < n; i++) expected += (i * 17) % n >= tick;
        ASSERT_EQ(layer->count, expected) << "tick " << tick;
        // Filling a gap with the last particle would give the right count but break this rising
        // order.
        for (int k = 1; k < layer->count; k++) ASSERT_LT(layer->particles[k - 1].red, layer->particles[k].red);
    }
    EXPECT_EQ(particles.layers[PARTICLE_LAYER_SHEET].count, 0);
}

TEST_F(Particles, SmokeRunsThroughTilesSevenToZeroAndPassesThroughBlocks)
{
    fill(0, 1, 0, 15, 15, 15, BLOCK_STONE);
    Particle smoke;
    SmokeParticle_init(&smoke, &level, 8.5f, 5.5f, 8.5f);
    // Its life is random (8 to 40 ticks); a life of 8 skips tile 7 after the first tick.
    smoke.lifetime = 16;
    ASSERT_EQ(ParticleEngine_add(&particles, &smoke), 1);
    ParticleLayer* layer = &particles.layers[PARTICLE_LAYER_SHEET];
    // Both start outside the tiles 0 to 7, so the first tile seen replaces them.
    int lowest = 8, highest = -1;
    while (layer->count > 0) {
        ParticleEngine_tick(&particles);
        // The tick that removes the smoke leaves no particle 0 to read.
        if (layer->count == 0) break;
        int tile = layer->particles[0].texIndex;
        lowest = std::min(lowest, tile);
        highest = std::max(highest, tile);
    }
    EXPECT_EQ(highest, 7);
    EXPECT_EQ(lowest, 0);
}

TEST_F(Particles, TheLastSmokeTickShowsTileZero)
{
    Particle smoke;
    SmokeParticle_init(&smoke, &level, 8.5f, 5.5f, 8.5f);
    smoke.age = smoke.lifetime;  // the formula gives -1 on this tick
    Particle_tick(&smoke);
    EXPECT_TRUE(smoke.e.removed);
    EXPECT_EQ(smoke.texIndex, 0);
}

TEST_F(Particles, ZeroMotionStillFliesWithAnUpwardBias)
{
    for (int i = 0; i < 50; i++) {
        Particle p;
        Particle_init(&p, &level, 8.0f, 8.0f, 8.0f, 0.0f, 0.0f, 0.0f);
        // The upward 0.1 is taken off first, which leaves the random part with a length of 0.06 to
        // 0.18; the bounds add a little for rounding.
        float s = std::sqrt(p.e.xd * p.e.xd + (p.e.yd - 0.1f) * (p.e.yd - 0.1f) + p.e.zd * p.e.zd);
        EXPECT_GT(s, 0.0599f);
        EXPECT_LT(s, 0.1801f);
        EXPECT_GE(p.lifetime, 4);
    }
}

TEST_F(Particles, BreakingABlockMakesSixtyFourFragmentsFlyingOutward)
{
    Block_destroyEffect(blockTypes[BLOCK_STONE], world.get(), 8, 5, 8);
    ParticleLayer* layer = &particles.layers[PARTICLE_LAYER_TERRAIN];
    // Four steps along each axis give 4 * 4 * 4 = 64; the first sits at (0 + 0.5) / 4 = 0.125 into
    // the block.
    ASSERT_EQ(layer->count, 64);
    const Particle& corner = layer->particles[0];  // i = j = k = 0
    EXPECT_FLOAT_EQ(corner.e.x, 8.125f);
    EXPECT_FLOAT_EQ(corner.red, 0.6f);
    EXPECT_EQ(corner.texIndex, 1);
}

TEST_F(Particles, AHitMakesOneSmallFragmentOutsideTheFace)
{
    Block_hitEffect(blockTypes[BLOCK_STONE], world.get(), 8, 5, 8, FACE_TOP);
    ParticleLayer* layer = &particles.layers[PARTICLE_LAYER_TERRAIN];
    ASSERT_EQ(layer->count, 1);
    // The block's top face is at y = 6, and the fragment starts 0.1 above it.
    EXPECT_FLOAT_EQ(layer->particles[0].e.y, 6.1f);
    EXPECT_LE(layer->particles[0].size, 0.6f);
}

TEST_F(Particles, AWaterDropOnTheGroundGoesSoon)
{
    Particle drop;
    WaterDropParticle_init(&drop, &level, 8.5f, 1.05f, 8.5f);
    ParticleEngine_add(&particles, &drop);
    // The limit of 40 ends the loop even if the drop stays, and the check below then fails.
    for (int i = 0; i < 40 && particles.layers[PARTICLE_LAYER_SHEET].count > 0; i++) ParticleEngine_tick(&particles);
    EXPECT_EQ(particles.layers[PARTICLE_LAYER_SHEET].count, 0);
}
