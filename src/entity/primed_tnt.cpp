// Lit TNT: it hops, smokes for its fuse, then explodes into a crater and a
// burst of fragments; a struck one is defused into a TNT block.
#include "entity/primed_tnt.h"

#include <cmath>

#include "base/math_tables.h"
#include "base/random.h"
#include "entity/explosion.h"
#include "entity/item.h"
#include "entity/particle.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "platform/clock.h"
#include "world/block.h"
#include "world/level.h"

// Runs a lit TNT from spawn to blast: a slot is taken in the world's table, each tick moves it and
// burns its fuse, and the end removes it, explodes and scatters fragments. A hit ends it early,
// leaving an item instead. Motion uses the record's own velocity, while position and box belong to
// the entity head.
void PrimedTnt_init(PrimedTnt* tnt, WorldSim* world, float x, float y, float z)
{
    *tnt = PrimedTnt{};
    Entity* e = &tnt->e;
    Entity_initIn(e, world);
    Entity_setSize(e, 0.98f, 0.98f);
    // Half of the 0.98 height, so the size has to be set first.
    e->heightOffset = e->bbHeight * 0.5f;
    Entity_setPos(e, x, y, z);
    // Degrees turned to radians twice: the hop is nearly always along one line.
    float r = (float)(Math_random() * M_PI * 2.0) * (float)M_PI / 180.0f;
    tnt->xd = -Math_sin(r) * 0.02f;
    tnt->yd = 0.2f;
    tnt->zd = -Math_cos(r) * 0.02f;
    e->makeStepSound = 0;
    tnt->defused = 0;
    e->xo = x;
    e->yo = y;
    e->zo = z;
    tnt->life = PRIMED_TNT_DEFAULT_LIFE;
}

void PrimedTnt_spawn(WorldSim* world, float x, float y, float z, int32_t life)
{
    if (!world || world->entities.primedTntCount >= PRIMED_TNT_CAPACITY) return;
    EntityTables* t = &world->entities;
    PrimedTnt* tnt = &t->primedTnt[t->primedTntCount++];
    PrimedTnt_init(tnt, world, x, y, z);
    // Set after the init, which writes the default; a life of 0 explodes on the first tick.
    if (life >= 0) tnt->life = life;
}

// The burst of TNT fragments around the blast.
static void burst(WorldSim* world, float x, float y, float z)
{
    if (!world) return;
    ParticleEngine* engine = &world->particles;
    Level* level = &world->level;
    Random r;
    Random_initFromTime(&r, Platform_seedTime());
    const BlockType* tntType = blockTypes[BLOCK_TNT];
    for (int i = 0; i < 100; i++) {
        // The offsets have a standard deviation of one block per axis.
        float ga = (float)Random_nextGaussian(&r) * 4.0f * 0.25f;
        float gb = (float)Random_nextGaussian(&r) * 4.0f * 0.25f;
        float gc = (float)Random_nextGaussian(&r) * 4.0f * 0.25f;
        float d = Math_sqrt(ga * ga + gb * gb + gc * gc);
        // Dividing by the squared distance makes near fragments faster: 2 blocks out gives speed
        // 0.5, half a block gives 2. A zero distance divides by 1 instead.
        float dd = d > 0.0f ? d * d : 1.0f;
        Particle p;
        TerrainParticle_init(&p, level, x + ga, y + gb, z + gc, ga / dd, gb / dd, gc / dd, tntType);
        ParticleEngine_add(engine, &p);
    }
}

void PrimedTnt_tick(PrimedTnt* tnt)
{
    Entity* e = &tnt->e;
    e->xo = e->x;
    e->yo = e->y;
    e->zo = e->z;
    // Gravity acts before the move, so the first tick rises by 0.16, not 0.2.
    tnt->yd -= 0.04f;
    Entity_move(e, tnt->xd, tnt->yd, tnt->zd);
    tnt->xd *= 0.98f;
    tnt->yd *= 0.98f;
    tnt->zd *= 0.98f;
    if (e->onGround) {
        tnt->xd *= 0.7f;
        tnt->zd *= 0.7f;
        // Landing reverses the fall at half speed: -0.3 becomes 0.15.
        tnt->yd *= -0.5f;
    }
    // A defused one still falls and slides, but its fuse stands still and it gives no smoke.
    if (tnt->defused) return;
    // A life of 40 smokes for 40 ticks and explodes on the next.
    if (tnt->life > 0) {
        tnt->life -= 1;
        if (e->world) {
            Particle smoke;
            SmokeParticle_init(&smoke, e->level, e->x, e->y + 0.6f, e->z);
            ParticleEngine_add(&e->world->particles, &smoke);
        }
        return;
    }
    tnt->life -= 1;
    Entity_remove(e);
    Explosion_explode(e->world, nullptr, e->x, e->y, e->z, (float)EXPLOSION_TNT_RADIUS);
    burst(e->world, e->x, e->y, e->z);
}

void PrimedTnt_hit(PrimedTnt* tnt, Player*, bool flag)
{
    // The removed check keeps a second hit from dropping another item.
    if (tnt->e.removed || !flag) return;
    Entity_remove(&tnt->e);
    Item_spawn(tnt->e.world, tnt->e.x, tnt->e.y, tnt->e.z, BLOCK_TNT);
}
