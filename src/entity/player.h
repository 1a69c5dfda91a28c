// The local player record: a mob steered by the keyboard, with its hotbar.
#pragma once
#include <cstdint>

#include "entity/entity.h"

enum { INVENTORY_SLOTS = 9, PLAYER_KEY_COUNT = 5 };

// The nine-slot hotbar of block ids with counts.
struct Inventory {
    int32_t slots[INVENTORY_SLOTS];    // block id, -1 when empty
    int32_t count[INVENTORY_SLOTS];    // 0..99
    int32_t popTime[INVENTORY_SLOTS];  // ticks left of the slot's pop animation
    int32_t selected;
};

struct Player {
    Entity e;                        // the head, mob fields live
    uint8_t keys[PLAYER_KEY_COUNT];  // forward, back, left, right, jump held
    uint8_t userType;
    int32_t score;
    int32_t arrows;  // arrows carried
    Inventory inventory;
    float bob, oBob;    // view bob
    float tilt, oTilt;  // camera tilt while airborne
};

// A new player at the level's spawn: a mob of health 20 with an empty hotbar
// and 20 arrows.
void Player_init(Player* player, Level* level);
// Mouse look: the cursor deltas since the previous frame turn the view.
void Player_turn(Player* player, float dx, float dy);

void Inventory_init(Inventory* inventory);
// One more block of id into its slot, or the first empty one; false when ids
// <= 0, when nine other kinds fill the hotbar or the slot already holds 99.
bool Inventory_addResource(Inventory* inventory, int32_t id);
