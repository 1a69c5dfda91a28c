// The local player record: a mob steered by the keyboard, with its hotbar.
#pragma once
#include <cstdint>

#include "entity/entity.h"

enum { INVENTORY_SLOTS = 9, PLAYER_KEY_COUNT = 5 };
enum { PLAYER_KEY_FORWARD = 0, PLAYER_KEY_BACK, PLAYER_KEY_LEFT, PLAYER_KEY_RIGHT, PLAYER_KEY_JUMP };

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
void Player_init(Player* player, WorldSim* world);
// Mouse look: the cursor deltas since the previous frame turn the view.
void Player_turn(Player* player, float dx, float dy);
// Back on its feet at the spawn with full health (a new level from a server).
void Player_respawn(Player* player);
// Movement key flags: 0 forward, 1 back, 2 left, 3 right, 4 jump; other
// indices are ignored.
void Player_setKey(Player* player, int index, bool down);
void Player_releaseAllKeys(Player* player);
void Player_addScore(Player* player, int32_t points);
// What a new game's player starts with: ten TNT in the last hotbar slot.
void Player_giveStartingTnt(Player* player);
// One tick: the mob tick, then the held keys to walking, jumping and
// swimming, and the view bob and tilt.
void Player_tick(Player* player);
// The player's die hook: it drops to the floor, pushed away from the killer.
void Player_die(Entity* player, Entity* killer);

// Hotbar operations.
void Inventory_tick(Inventory* inventory);
// The selected slot's block id, -1 when empty.
int32_t Inventory_getSelected(const Inventory* inventory);
// One block of id out of the first slot holding it; false when none does.
bool Inventory_removeResource(Inventory* inventory, int32_t id);
// Scrolling up (delta > 0) selects the slot to the left, down the one to the
// right, wrapping within the nine slots.
void Inventory_scroll(Inventory* inventory, int delta);
// Selects the first slot holding id; nothing when none does.
void Inventory_selectId(Inventory* inventory, int32_t id);
// Entry index of the selectable block list into the hotbar: swapped with the
// selected slot when already there, else replacing the selected slot's id.
// Counts stay. Indices outside the list are ignored.
void Inventory_replaceSlot(Inventory* inventory, int index);

void Inventory_init(Inventory* inventory);
// One more block of id into its slot, or the first empty one; false when ids
// <= 0, when nine other kinds fill the hotbar or the slot already holds 99.
bool Inventory_addResource(Inventory* inventory, int32_t id);
