// The player's block editing (block_editing.cpp): attacking and breaking with
// the left button, using and placing with the right, picking with the middle
// one, and digging while the left button is held.
#pragma once

struct AABB;
struct Entity;

// Button 0 attacks or breaks, 1 uses or places.
// A new game's hand: nothing picked, nothing shown in it, no swing, no block dug.
void Game_resetBlockEditing();
void Game_clickMouse(int button);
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
