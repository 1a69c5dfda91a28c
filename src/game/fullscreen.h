// F11 (fullscreen.cpp): fullscreen on the window's monitor at its current
// mode, or back to the window as it was; kept in the options.
#pragma once

void Game_toggleFullscreen();
// At start-up: fullscreen when the options say so.
void Game_applyFullscreenOption();
