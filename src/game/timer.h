// The fixed-rate game timer: turns the time since the last frame into whole
// ticks to run now and a fraction (partialTick) to interpolate drawing by.
#pragma once
#include "platform/clock.h"
#include <cstdint>

struct Timer {
    float ticksPerSecond;
    int64_t lastTime;  // clock reading of the previous advance, ns
    float timeScale;
    float fps;         // 1e9 / the last frame's duration (informational)
    float passedTime;  // fraction of a tick carried to the next advance
    int32_t ticks;     // ticks to run after the latest advance, 0..100
    float partialTick;
};

void Timer_init(Timer* t, float ticksPerSecond);
void Timer_advance(Timer* t);
// The same rules with the clock reading supplied (tests drive this).
void Timer_advanceTo(Timer* t, int64_t now);
