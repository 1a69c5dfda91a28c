// The player's block editing (block_editing.cpp): attacking and breaking with
// the left button, using and placing with the right, picking with the middle
// one, and digging while the left button is held.
// The pick, the digging and the hand are block_editing.cpp's own record: the
// rest of the shell reads it through BlockEditing_state.
#pragma once
#include <cstdint>

#include "world/hit_result.h"

struct AABB;
struct Entity;

struct BlockEditingState {
    // The pick under the crosshair, made once a frame.
    HitResult hitResult;
    int32_t noHit;
    Entity* pickedEntity;
    // Entity removals counted when the pick was made: a click acts on the
    // picked entity only while no table has moved entries since.
    uint32_t pickRemovals;

    int32_t lastClickTick;   // held buttons repeat a quarter second after it
    int32_t attackCooldown;  // ticks during which left clicks and digging do nothing
    int32_t breakProgress;   // digging ticks on the current block
    int32_t breakHardness;
    int32_t breakDelay;  // ticks before the next block can be dug
    int32_t lastBreakX, lastBreakY, lastBreakZ;

    // The hand: its swing, its height while a new block comes in, and the block shown in it.
    uint8_t swinging;
    int32_t swingTime;
    float itemHeight, itemHeightO;
    int32_t heldBlockShown;  // block id shown in the hand, -1 none
};

const BlockEditingState* BlockEditing_state();

// A new game's hand: nothing picked, nothing shown in it, no swing, no block dug.
void Game_resetBlockEditing();
// The pick of this frame under the crosshair.
void Game_pickUnderCrosshair(float partialTick);
// A pick made without the frame (tests, benchmarks): the block or entity hit,
// or none when hit is null; counted against the tables' removals as they are now.
void Game_setPick(const HitResult* hit, Entity* entity);
// Button 0 attacks or breaks, 1 uses or places.
void Game_clickMouse(int button);
// A click of the player's from the queue: as Game_clickMouse, and a held
// button repeats it a quarter second later.
void Game_playerClick(int button);
// Held buttons repeat their click every quarter second, unless the press began on a screen.
void Game_repeatHeldClicks();
// While a screen is open held buttons do not repeat, even right after it closes.
void Game_holdBackRepeats();
// One tick off the attack cooldown.
void Game_coolDownAttack();
// A screen is open: the digging stops once the cooldown is over.
void Game_stopDiggingUnderScreen();
// One tick of the hand: the swing, and a newly selected block coming into it.
void Game_tickHand();
void Game_destroyBlock(int x, int y, int z);
// A block the server set, once it is in the level: the answer to a dig of
// ours there. A block sent back (refused) takes the dig's items back.
void Game_blockSetByServer(int x, int y, int z, int id);
// A new level: no dig waits for an answer any more.
void Game_forgetPendingDigs();
bool Game_isFreeOfEntities(const AABB* box);
// Middle button: selects the hotbar slot of the block under the crosshair.
void Game_pickBlock();
// One tick of the held left button on the block under the crosshair.
void Game_dig();
// The picked entity, or null when it has gone or its slot may now hold another.
Entity* Game_pickedEntity();
