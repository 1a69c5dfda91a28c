// The game tick (tick.cpp): one fixed 1/20 s step in a fixed order, and its
// input and hand steps.
#pragma once

// One fixed 1/20 s step of the game.
void Game_tick();
// The tick's screen and input step: queued events, clicks, held buttons and digging.
void Game_tickInput();
// The tick's hand step: the swing and the held block lowered and raised on a change.
void Game_tickHand();
