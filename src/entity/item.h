// The dropped-item record: a block lying in the world, or flying to its collector.
#pragma once
#include <cstdint>

#include "entity/entity.h"

struct Item {
    Entity e;
    int32_t resource;  // block id
    float rot;         // degrees
    int32_t tickCount;
    int32_t age;
    uint8_t taken;  // being collected
    int32_t takeTime;
    float takeStart[3];
    Entity* taker;
    // The player's dig that dropped it while a server may still refuse that
    // dig (0 for any other item): the game takes it back if the server does.
    int32_t netDig;
};

struct Player;

// A block dropped at (x, y, z), tossed up with a little random sideways speed.
void Item_init(Item* item, WorldSim* world, float x, float y, float z, int32_t id);
// Into the world's table; nothing when it already holds 256 items (or there is no world).
void Item_spawn(WorldSim* world, float x, float y, float z, int32_t id);
void Item_tick(Item* item);
void Item_startTake(Item* item, Entity* taker);
// Items within reach go into the hotbar; one the hotbar cannot take stays.
void Player_pickUpItems(Player* player);
// Where a collected item or arrow is drawn while it flies to its taker: the
// next step of the three-tick animation; true when it is over.
bool TakeEntityAnim_step(Entity* e, int32_t* takeTime, const float start[3], const Entity* taker);
