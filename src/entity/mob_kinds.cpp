// The kind table and each kind's hooks: the skeleton's arrows, the creeper's
// explosion, the sheep's grazing and shearing. Nothing outside this table
// looks at a mob's kind to decide how it behaves.
#include "entity/mob_kinds.h"

#include <cmath>
#include <cstddef>

#include "base/math_tables.h"
#include "entity/ai.h"
#include "entity/arrow.h"
#include "entity/explosion.h"
#include "entity/item.h"
#include "entity/particle.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

Mob* Mob_fromEntity(Entity* e)
{
    // Only a record in the mob table points ai at its own embedded AI; a ghost
    // copy has no AI, and the player and remote players have none either.
    if (!e || !e->isMob || !e->ai || e->typeId < 0) return nullptr;
    if ((const char*)e->ai - (const char*)e != (ptrdiff_t)offsetof(Mob, ai)) return nullptr;
    return (Mob*)e;
}

// ---- Skeleton ----

static void skeletonShoot(AI* ai, Entity* mob)
{
    if (mob->health <= 0 || Random_nextInt(&ai->random, 30) != 0 || !ai->attackTarget) return;
    float yaw = mob->yRot + 180.0f + (float)(45.0 * Math_random() - 22.5);
    float pitch = mob->xRot - (float)(Math_random() * 45.0 - 10.0);
    Arrow_spawn(mob->world, mob, mob->x, mob->y, mob->z, yaw, pitch, 1.0f);
}

// The dying skeleton's arrows fly everywhere, owned by the player: their kills score.
static void skeletonBurst(AI*, Entity* mob)
{
    int n = (int)((Math_random() + Math_random()) * 3.0 + 4.0);
    Entity* owner = mob->world ? &mob->world->player.e : nullptr;
    for (int i = 0; i < n; i++) {
        float yaw = (float)Math_random() * 360.0f;
        float pitch = -(float)Math_random() * 60.0f;
        Arrow_spawn(mob->world, owner, mob->x, mob->y - 0.2f, mob->z, yaw, pitch, 0.4f);
    }
}

static void attachSkeleton(Mob* m)
{
    m->ai.afterTick = skeletonShoot;
    m->ai.beforeRemove = skeletonBurst;
}

// ---- Creeper ----

static void creeperStrike(AI*, Entity* mob, Entity* target)
{
    Mob_hurt(mob, target, 6);  // every counted strike costs the creeper 6
}

static void creeperExplode(AI* ai, Entity* mob)
{
    Explosion_explode(mob->world, mob, mob->x, mob->y, mob->z, 4.0f);
    const BlockType* leaves = Block_type(BLOCK_LEAVES);
    for (int i = 0; i < 500; i++) {
        float ga = (float)(Random_nextGaussian(&ai->random) * 4.0) * 0.25f;
        float gb = (float)(Random_nextGaussian(&ai->random) * 4.0) * 0.25f;
        float gc = (float)(Random_nextGaussian(&ai->random) * 4.0) * 0.25f;
        float d = std::sqrt(ga * ga + gb * gb + gc * gc);
        if (!mob->world || !leaves || d == 0.0f) continue;
        Particle p;
        TerrainParticle_init(&p, mob->level, mob->x + ga, mob->y + gb, mob->z + gc, ga / d / d, gb / d / d, gc / d / d,
                             leaves);
        ParticleEngine_add(&mob->world->particles, &p);
    }
}

static void attachCreeper(Mob* m)
{
    m->ai.onAttack = creeperStrike;
    m->ai.beforeRemove = creeperExplode;
}

// ---- Spider ----

static void attachSpider(Mob* m)
{
    m->ai.jumpAttack = 1;
}

// ---- Sheep ----

static void sheepGraze(AI* ai, Entity* mob)
{
    Mob* sheep = Mob_fromEntity(mob);
    if (!sheep) return;
    float a = mob->yRot * 3.1415927f / 180.0f;
    int gx = (int)(mob->x - 0.7f * Math_sin(a)), gy = (int)(mob->y - 2.0f), gz = (int)(mob->z + 0.7f * Math_cos(a));
    bool grass = Level_getTile(mob->level, gx, gy, gz) == BLOCK_GRASS;
    if (!sheep->grazing) {
        if (grass) {
            sheep->grazing = 1;
            sheep->grazingTime = 0;
        }
        BasicAI_update(ai, mob);
        return;
    }
    if (!grass) {
        sheep->grazing = 0;
        return;
    }
    sheep->grazingTime++;
    if (sheep->grazingTime == 60) {
        Level_setTileNotifyAllOffline(mob->level, gx, gy, gz, BLOCK_DIRT);
        if (Random_nextInt(&ai->random, 5) == 0) sheep->hasFur = 1;
        // Where the edit is not ours to make (a server's level) the grass
        // stays; the meal is over all the same.
        if (Level_getTile(mob->level, gx, gy, gz) == BLOCK_GRASS) sheep->grazing = 0;
    }
    ai->xxa = ai->yya = 0.0f;
    mob->xRot = 40.0f + 10.0f * (float)((sheep->grazingTime / 2) % 2);  // nodding
}

static void sheepHeadAnimation(Entity* e)
{
    Mob* sheep = Mob_fromEntity(e);
    if (!sheep) return;
    sheep->grazeO = sheep->graze;
    sheep->graze += sheep->grazing ? 0.2f : -0.2f;
    if (sheep->graze < 0.0f) sheep->graze = 0.0f;
    if (sheep->graze > 1.0f) sheep->graze = 1.0f;
}

// The player's own blow shears a woolly sheep instead of hurting it.
static bool sheepShear(Entity* e, Entity* attacker, int32_t)
{
    Mob* sheep = Mob_fromEntity(e);
    if (!sheep || !sheep->hasFur || !attacker || attacker->typeId != ENTITY_TYPE_PLAYER) return false;
    sheep->hasFur = 0;
    int n = (int)(Math_random() * 3.0 + 1.0);
    for (int i = 0; i < n; i++) Item_spawn(e->world, e->x, e->y, e->z, BLOCK_COLOURED_FIRST);
    return true;
}

static void attachSheep(Mob* m)
{
    m->ai.update = sheepGraze;
    m->e.tickHook = sheepHeadAnimation;
    m->e.hurtHook = sheepShear;
}

// ---- The table ----

static const MobKind kinds[MOB_KIND_COUNT] = {
    // name, box, heightOffset, attacks, look, runSpeed, damage, bob, score, drop, armour, hooks
    {"zombie", 0.6f, 1.8f, 1.62f, true, 30, 1.0f, 6, 1.0f, 80, 0, true, nullptr},
    {"skeleton", 0.6f, 1.8f, 1.62f, true, 0, 0.3f, 8, 1.0f, 120, 0, true, attachSkeleton},
    {"creeper", 0.6f, 1.8f, 1.62f, true, 45, 0.7f, 6, 1.0f, 200, 0, false, attachCreeper},
    {"pig", 1.4f, 1.2f, 1.72f, false, 0, 0.7f, 6, 1.0f, 10, BLOCK_MUSHROOM_1, false, nullptr},
    {"spider", 1.4f, 0.9f, 0.72f, true, 0, 0.56f, 6, 0.0f, 105, 0, false, attachSpider},
    {"sheep", 1.4f, 1.72f, 1.72f, false, 0, 0.7f, 6, 1.0f, 10, BLOCK_MUSHROOM_1, false, attachSheep},
};

const MobKind* MobKind_get(int32_t kind)
{
    return kind >= 0 && kind < MOB_KIND_COUNT ? &kinds[kind] : nullptr;
}

void Mob_init(Entity* e)
{
    e->footSize = 0.5f;
    e->rotA = (float)(Math_random() + 1.0) * 0.01f;
    e->timeOffs = (float)Math_random() * 12398.0f;
    e->rot = (float)(Math_random() * 3.141592653589793 * 2.0);
    e->isMob = 1;
    e->health = e->lastHealth = 20;
    e->invulnerableTime = e->hurtTime = e->hurtDuration = 0;
    e->hurtDir = 0.0f;
    e->deathTime = e->attackTime = 0;
    e->airSupply = 300;
    e->dead = 0;
}

bool Mob_create(Mob* rec, int32_t kind, WorldSim* world, float x, float y, float z)
{
    const MobKind* k = MobKind_get(kind);
    if (!k) return false;
    *rec = Mob{};
    Entity* e = &rec->e;
    Entity_initIn(e, world);
    Mob_init(e);
    e->ai = &rec->ai;
    e->dieHook = Mob_die;
    e->typeId = rec->mobKind = kind;
    rec->hasFur = 1;  // the rest of the record starts at zero
    if (k->wearsArmour) {
        rec->helmet = Math_random() < 0.2 ? 1 : 0;
        rec->armor = Math_random() < 0.2 ? 1 : 0;
    }
    Entity_setSize(e, k->bbWidth, k->bbHeight);
    e->heightOffset = k->heightOffset;
    AI_init(&rec->ai, k->attacks, k->defaultLookAngle, k->runSpeed, k->damage);
    rec->bobStrength = k->bobStrength;
    if (k->attachHooks) k->attachHooks(rec);
    Entity_setPos(e, x, y, z);
    return true;
}
