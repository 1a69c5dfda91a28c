// Dropped items: tossed out of broken blocks, bouncing to rest, lying for
// 6000 ticks, and flying into the player's hotbar when collected.
#include "entity/item.h"

#include "base/random.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "world/level.h"

bool TakeEntityAnim_step(Entity* e, int32_t* takeTime, const float start[3], const Entity* taker)
{
    *takeTime += 1;
    if (*takeTime > 2 || !taker) return true;
    // In floats: with integer division the first two steps would not move.
    float f = (float)*takeTime / 3.0f;
    float t = f * f;
    e->xo = e->x;
    e->yo = e->y;
    e->zo = e->z;
    e->x = start[0] + (taker->x - start[0]) * t;
    e->y = start[1] + (taker->y - 1.0f - start[1]) * t;
    e->z = start[2] + (taker->z - start[2]) * t;
    return false;
}

void Item_init(Item* item, WorldSim* world, float x, float y, float z, int32_t id)
{
    *item = Item{};
    Entity* e = &item->e;
    Entity_initIn(e, world);
    Entity_setSize(e, 0.25f, 0.25f);
    e->heightOffset = 0.125f;
    Entity_setPos(e, x, y, z);
    item->resource = id;
    item->rot = (float)(Math_random() * 360.0);
    e->yd = 0.2f;
    e->xd = (float)(Math_random() * 0.2 - 0.1);
    e->zd = (float)(Math_random() * 0.2 - 0.1);
    e->makeStepSound = 0;
}

void Item_spawn(WorldSim* world, float x, float y, float z, int32_t id)
{
    if (!world || world->entities.itemCount >= ITEM_CAPACITY) return;
    EntityTables* t = &world->entities;
    Item_init(&t->items[t->itemCount++], world, x, y, z, id);
}

void Item_startTake(Item* item, Entity* taker)
{
    item->taken = 1;
    item->takeTime = 0;
    item->takeStart[0] = item->e.x;
    item->takeStart[1] = item->e.y;
    item->takeStart[2] = item->e.z;
    item->taker = taker;
}

void Item_tick(Item* item)
{
    Entity* e = &item->e;
    if (item->taken) {
        if (TakeEntityAnim_step(e, &item->takeTime, item->takeStart, item->taker)) Entity_remove(e);
        return;
    }
    e->xo = e->x;
    e->yo = e->y;
    e->zo = e->z;
    float vx = e->xd, vy = e->yd - 0.04f, vz = e->zd;
    Entity_move(e, vx, vy, vz);
    // From the speeds given to the move, so a landing item keeps its fall speed
    // and bounces back with half of it.
    e->xd = vx * 0.98f;
    e->yd = vy * 0.98f;
    e->zd = vz * 0.98f;
    if (e->onGround) {
        e->xd *= 0.7f;
        e->zd *= 0.7f;
        e->yd *= -0.5f;
    }
    item->tickCount += 1;
    item->age += 1;
    if (item->age > 5999) Entity_remove(e);
}

void Player_pickUpItems(Player* player)
{
    if (!player->e.world) return;
    EntityTables* t = &player->e.world->entities;
    AABB box;
    AABB_grow(&box, &player->e.bb, 1.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < t->itemCount; i++) {
        Item* item = &t->items[i];
        if (item->e.removed || !item->e.inBlockMap || item->taken) continue;
        if (!AABB_intersects(&item->e.bb, &box)) continue;
        if (Inventory_addResource(&player->inventory, item->resource)) Item_startTake(item, &player->e);
    }
}
