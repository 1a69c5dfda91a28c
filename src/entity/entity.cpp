// Entity physics: placement, axis-by-axis collision with step-up, liquids,
// gravity and friction, walking distance and step sounds, pushing, and the
// block-map cell bookkeeping.
#include "entity/entity.h"

#include <cmath>
#include <cstdio>

#include "base/math_tables.h"
#include "entity/entity_sound.h"
#include "entity/mob.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"
#include "world/level_collision.h"

// Block boxes of the current query; reused so moving allocates nothing.
static AABBList cubes;

void Entity_init(Entity* e, Level* level)
{
    *e = Entity{};
    e->level = level;
    e->bbWidth = 0.6f;
    e->bbHeight = 1.8f;
    e->nextStep = 1;
    e->makeStepSound = 1;
    e->inBlockMap = 1;
    e->typeId = ENTITY_TYPE_PLAIN;
}

void Entity_initIn(Entity* e, WorldSim* world)
{
    Entity_init(e, &world->level);
    e->world = world;
}

void Entity_setSize(Entity* e, float width, float height)
{
    e->bbWidth = width;
    e->bbHeight = height;
}

void Entity_setPos(Entity* e, float x, float y, float z)
{
    e->x = x;
    e->y = y;
    e->z = z;
    float w = e->bbWidth / 2.0f;
    float h = e->bbHeight / 2.0f;
    AABB_set(&e->bb, x - w, y - h, z - w, x + w, y + h, z + w);
}

void Entity_resetPos(Entity* e)
{
    const Level* level = e->level;
    if (level->ySpawn > 0) {
        // Raise the entity until its box is free. A spawn beside the level (a
        // bad file or server) is walled in at every height, so the search stops
        // once the box is above the level's top.
        float top = (float)level->depth + e->bbHeight + 1.0f;
        for (float y = (float)level->ySpawn;; y += 1.0f) {
            Entity_setPos(e, (float)level->xSpawn + 0.5f, y, (float)level->zSpawn + 0.5f);
            Level_getCubes(level, &e->bb, &cubes);
            if (cubes.count == 0 || y > top) break;
        }
    }
    e->xd = e->yd = e->zd = 0.0f;
    e->xRot = 0.0f;
    e->yRot = level->rotSpawn;
}

void Entity_beginTick(Entity* e)
{
    e->xo = e->x;
    e->yo = e->y;
    e->zo = e->z;
    e->xRotO = e->xRot;
    e->yRotO = e->yRot;
    e->walkDistO = e->walkDist;
}

void Entity_turn(Entity* e, float dx, float dy)
{
    float oldXRot = e->xRot, oldYRot = e->yRot;
    e->yRot = (float)((double)e->yRot + (double)dx * 0.15);
    e->xRot = (float)((double)e->xRot - (double)dy * 0.15);
    if (e->xRot < -90.0f) e->xRot = -90.0f;
    if (e->xRot > 90.0f) e->xRot = 90.0f;
    // Shift the previous angles too, so the turn is not interpolated.
    e->xRotO += e->xRot - oldXRot;
    e->yRotO += e->yRot - oldYRot;
}

static void positionFromBox(Entity* e)
{
    e->x = (e->bb.x0 + e->bb.x1) / 2.0f;
    e->y = e->bb.y0 + e->heightOffset - e->ySlideOffset;
    e->z = (e->bb.z0 + e->bb.z1) / 2.0f;
}

// Collects the block boxes the movement could meet, then clips and moves the
// box along y, x and z in turn; the amounts come back clipped.
static void clipMove(Entity* e, float* xa, float* ya, float* za)
{
    AABB query;
    AABB_expand(&query, &e->bb, *xa, *ya, *za);
    Level_getCubes(e->level, &query, &cubes);
    for (int32_t i = 0; i < cubes.count; i++) *ya = AABB_clipYCollide(&cubes.boxes[i], &e->bb, *ya);
    AABB_moveInPlace(&e->bb, 0.0f, *ya, 0.0f);
    for (int32_t i = 0; i < cubes.count; i++) *xa = AABB_clipXCollide(&cubes.boxes[i], &e->bb, *xa);
    AABB_moveInPlace(&e->bb, *xa, 0.0f, 0.0f);
    for (int32_t i = 0; i < cubes.count; i++) *za = AABB_clipZCollide(&cubes.boxes[i], &e->bb, *za);
    AABB_moveInPlace(&e->bb, 0.0f, 0.0f, *za);
}

static void playStepSound(Entity* e)
{
    int id = Level_getTile(e->level, Math_toIntSaturating(e->x), Math_toIntSaturating(e->y - 0.2f - e->heightOffset),
                           Math_toIntSaturating(e->z));
    if (!(e->walkDist > (float)e->nextStep) || id <= 0) return;
    e->nextStep++;
    const BlockType* type = Block_type(id);
    if (!type || type->stepSound == 0 || type->stepSound >= STEP_SOUND_COUNT) return;
    int row = (int)type->stepSound;
    char name[32];
    snprintf(name, sizeof name, "step.%s", stepSounds[row].name);
    float pitch = StepSound_getPitch(row);
    float volume = StepSound_getVolume(row) * 0.75f;
    EntitySound_playAtEntity(name, e, volume, pitch);
}

void Entity_move(Entity* e, float xa, float ya, float za)
{
    if (e->noPhysics) {
        AABB_moveInPlace(&e->bb, xa, ya, za);
        positionFromBox(e);
        return;
    }
    const float xaOrg = xa, yaOrg = ya, zaOrg = za;
    const float xOld = e->x, zOld = e->z;
    const AABB bbOrg = e->bb;
    clipMove(e, &xa, &ya, &za);

    // Step up onto a low obstacle: try again from the original box raised by
    // footSize, and keep whichever attempt got farther horizontally.
    bool grounded = e->onGround || (ya != yaOrg && yaOrg < 0.0f);
    if (e->footSize > 0.0f && grounded && e->ySlideOffset < 0.05f && (xa != xaOrg || za != zaOrg)) {
        const float xaFirst = xa, yaFirst = ya, zaFirst = za;
        const AABB bbFirst = e->bb;
        e->bb = bbOrg;
        xa = xaOrg;
        ya = e->footSize;
        za = zaOrg;
        clipMove(e, &xa, &ya, &za);
        if (xaFirst * xaFirst + zaFirst * zaFirst >= xa * xa + za * za) {
            xa = xaFirst;
            ya = yaFirst;
            za = zaFirst;
            e->bb = bbFirst;
        } else {
            e->ySlideOffset += 0.5f;
        }
    }

    e->horizontalCollision = xa != xaOrg || za != zaOrg;
    e->onGround = ya != yaOrg && yaOrg < 0.0f;
    e->collision = e->horizontalCollision || ya != yaOrg;
    if (e->onGround) {
        if (e->fallDistance > 0.0f) {
            Mob_causeFallDamage(e, e->fallDistance);
            e->fallDistance = 0.0f;
        }
    } else if (ya < 0.0f) {
        e->fallDistance -= ya;
    }
    if (xa != xaOrg) e->xd = 0.0f;
    if (ya != yaOrg) e->yd = 0.0f;
    if (za != zaOrg) e->zd = 0.0f;

    positionFromBox(e);
    float dx = e->x - xOld, dz = e->z - zOld;
    e->walkDist = (float)((double)e->walkDist + (double)Math_sqrt(dx * dx + dz * dz) * 0.6);
    if (e->makeStepSound) playStepSound(e);
    e->ySlideOffset *= 0.4f;
}

void Entity_moveRelative(Entity* e, float xa, float za, float speed)
{
    float d = Math_sqrt(xa * xa + za * za);
    if (d < 0.01f) return;
    if (d < 1.0f) d = 1.0f;
    speed /= d;
    xa *= speed;
    za *= speed;
    float sn = Math_sin(e->yRot * (float)M_PI / 180.0f);
    float cs = Math_cos(e->yRot * (float)M_PI / 180.0f);
    e->xd += xa * cs - za * sn;
    e->zd += za * cs + xa * sn;
}

void Mob_travel(Entity* e, float xa, float za)
{
    float drag = 0.0f;
    if (Entity_isInWater(e)) drag = 0.8f;
    else if (Entity_isInLava(e)) drag = 0.5f;
    if (drag > 0.0f) {
        float yStart = e->y;
        Entity_moveRelative(e, xa, za, 0.02f);
        Entity_move(e, e->xd, e->yd, e->zd);
        e->xd *= drag;
        e->zd *= drag;
        e->yd = (float)((double)(e->yd * drag) - 0.02);
        // Climb out at an edge.
        if (e->horizontalCollision && Entity_isFree(e, e->xd, e->yd + 0.6f - e->y + yStart, e->zd)) e->yd = 0.3f;
        return;
    }
    Entity_moveRelative(e, xa, za, e->onGround ? 0.1f : 0.02f);
    Entity_move(e, e->xd, e->yd, e->zd);
    e->xd *= 0.91f;
    e->yd = (float)((double)(e->yd * 0.98f) - 0.08);
    e->zd *= 0.91f;
    if (e->onGround) {
        e->xd *= 0.6f;
        e->zd *= 0.6f;
    }
}

bool Entity_isFree(const Entity* e, float xa, float ya, float za)
{
    AABB box;
    AABB_move(&box, &e->bb, xa, ya, za);
    Level_getCubes(e->level, &box, &cubes);
    if (cubes.count > 0) return false;
    return !Level_containsAnyLiquid(e->level, &box);
}

// The box without its lowest and highest 0.4, which is what has to be in a liquid.
static void liquidBox(const Entity* e, AABB* box)
{
    AABB_grow(box, &e->bb, 0.0f, -0.4f, 0.0f);
}

bool Entity_isInWater(const Entity* e)
{
    AABB box;
    liquidBox(e, &box);
    return Level_containsLiquid(e->level, &box, LIQUID_WATER);
}

bool Entity_isInLava(const Entity* e)
{
    AABB box;
    liquidBox(e, &box);
    return Level_containsLiquid(e->level, &box, LIQUID_LAVA);
}

bool Entity_isUnderWater(const Entity* e)
{
    int id = Level_getTile(e->level, Math_toIntSaturating(e->x), Math_toIntSaturating(e->y + 0.12f),
                           Math_toIntSaturating(e->z));
    const BlockType* type = Block_type(id);
    return type && type->liquidType == LIQUID_WATER;
}

bool Entity_isLit(const Entity* e)
{
    return Level_isLit(e->level, Math_toIntSaturating(e->x), Math_toIntSaturating(e->y), Math_toIntSaturating(e->z));
}

float Entity_getBrightness(const Entity* e)
{
    return Level_getBrightness(e->level, Math_toIntSaturating(e->x),
                               Math_toIntSaturating(e->y + e->heightOffset * 0.5f - 0.5f), Math_toIntSaturating(e->z));
}

void Entity_remove(Entity* e)
{
    e->removed = 1;
}

void Entity_push(Entity* a, Entity* b)
{
    float dx = b->x - a->x;
    float dz = b->z - a->z;
    float q = dx * dx + dz * dz;
    if (q < 0.01f) return;
    float d = Math_sqrt(q);
    float f = 1.0f - a->pushthrough;
    float px = dx / d / d * 0.05f * f;
    float pz = dz / d / d * 0.05f * f;
    a->xd -= px;
    a->zd -= pz;
    b->xd += px;
    b->zd += pz;
}

static bool pushable(const Entity* other, const Entity* e, const AABB* box)
{
    // The x overlap first, inline: with a thousand mobs this test runs a
    // million times a tick and nearly always fails here.
    if (!(other->bb.x0 < box->x1 && box->x0 < other->bb.x1)) return false;
    return other != e && !other->removed && other->inBlockMap && AABB_intersects(&other->bb, box);
}

// Slots of the mobs the grid finds near the box, and of those that push.
static int32_t nearSlots[MOB_GRID_SLOTS];
static int32_t pushSlots[MOB_GRID_SLOTS];

// The mobs that overlap the box, pushed in slot order as a scan of every mob
// would push them: the order fixes how the velocities add up.
static void pushNearbyMobs(EntityTables* t, Entity* e, const AABB* box)
{
    MobGrid* grid = &t->pushGrid;
    // Something changed the table behind the pass's back: file everything afresh.
    if (grid->count != t->mobCount || grid->removals != t->removals)
        MobGrid_build(grid, t->mobs, t->mobCount, t->removals);
    int32_t n = MobGrid_near(grid, box, nearSlots);
    int32_t hits = 0;
    for (int32_t k = 0; k < n; k++) {
        int32_t s = nearSlots[k];
        if (!pushable(&t->mobs[s].e, e, box)) continue;
        // Insertion in slot order; a handful at most in any crowd.
        int32_t j = hits++;
        while (j > 0 && pushSlots[j - 1] > s) {
            pushSlots[j] = pushSlots[j - 1];
            j--;
        }
        pushSlots[j] = s;
    }
    for (int32_t k = 0; k < hits; k++) Entity_push(&t->mobs[pushSlots[k]].e, e);
}

void Entity_pushEntities(Entity* e)
{
    AABB box;
    AABB_grow(&box, &e->bb, 0.2f, 0.0f, 0.2f);
    WorldSim* w = e->world;
    if (!w) return;
    EntityTables* t = &w->entities;
    if (t->pushGridLive) {
        pushNearbyMobs(t, e, &box);
    } else {
        for (int32_t i = 0; i < t->mobCount; i++) {
            Entity* other = &t->mobs[i].e;
            if (pushable(other, e, &box)) Entity_push(other, e);
        }
    }
    for (int32_t i = 0; i < t->networkPlayerCount; i++) {
        Entity* other = t->networkPlayers[i];
        if (other && pushable(other, e, &box)) Entity_push(other, e);
    }
    Entity* player = &w->player.e;
    if (player != e && !player->removed && AABB_intersects(&player->bb, &box)) Entity_push(player, e);
}

bool Entity_shouldRender(const Entity* e, float camX, float camY, float camZ)
{
    float dx = e->x - camX, dy = e->y - camY, dz = e->z - camZ;
    float edge = ((e->bb.x1 - e->bb.x0) + (e->bb.y1 - e->bb.y0) + (e->bb.z1 - e->bb.z0)) / 3.0f;
    float limit = edge * 64.0f;
    return dx * dx + dy * dy + dz * dz < limit * limit;
}

void Entity_registerOldPos(Entity* e)
{
    if (e->hasOldPos) return;
    e->hasOldPos = 1;
    e->xOld = e->x;
    e->yOld = e->y;
    e->zOld = e->z;
}

// One coordinate's block-map cell: 16-block cells, clamped to the level.
static int32_t cellOf(float v, int32_t size)
{
    int32_t n = size / 16;
    if (n < 1) n = 1;
    int32_t c = Math_toIntSaturating(std::floor(v / 16.0f));
    if (c < 0) c = 0;
    if (c > n - 1) c = n - 1;
    return c;
}

static void cellAt(const Level* level, float x, float y, float z, int32_t* cx, int32_t* cy, int32_t* cz)
{
    *cx = cellOf(x, level->width);
    *cy = cellOf(y, level->depth);
    *cz = cellOf(z, level->height);
}

void Entity_updateBlockMapCell(Entity* e)
{
    int32_t ax, ay, az, bx, by, bz;
    cellAt(e->level, e->x, e->y, e->z, &ax, &ay, &az);
    cellAt(e->level, e->xOld, e->yOld, e->zOld, &bx, &by, &bz);
    if (ax == bx && ay == by && az == bz) return;
    e->inBlockMap = 1;
    e->xOld = e->x;
    e->yOld = e->y;
    e->zOld = e->z;
}

void Entity_getBlockMapCell(const Entity* e, int32_t* cx, int32_t* cy, int32_t* cz)
{
    if (e->hasOldPos) cellAt(e->level, e->xOld, e->yOld, e->zOld, cx, cy, cz);
    else cellAt(e->level, e->x, e->y, e->z, cx, cy, cz);
}
