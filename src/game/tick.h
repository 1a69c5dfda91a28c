// The game tick (tick.cpp): one fixed 1/20 s step in a fixed order, and its
// input step (the hand's step is block editing's, Game_tickHand).
#pragma once

// One fixed 1/20 s step of the game.
void Game_tick();
// The tick's screen and input step: queued events, clicks, held buttons and digging.
void Game_tickInput();
