// Frame timer: a one-second cap on stalls, at most 100 ticks per advance.
#include "game/timer.h"

static const int64_t kMaxElapsed = 1000000000LL;
static const int32_t kMaxTicks = 100;

void Timer_init(Timer* t, float ticksPerSecond)
{
    // Short sleeps are already accurate to well under a millisecond on Linux,
    // so there is no timer resolution to raise here.
    t->timeScale = 1.0f;
    t->fps = 0.0f;
    t->passedTime = 0.0f;
    t->ticks = 0;
    t->partialTick = 0.0f;
    t->ticksPerSecond = ticksPerSecond;
    t->lastTime = Clock_nanos();
}

void Timer_advanceTo(Timer* t, int64_t now)
{
    int64_t elapsed = now - t->lastTime;
    t->lastTime = now;

    int64_t d = elapsed > kMaxElapsed ? kMaxElapsed : elapsed;
    if (d <= 0) d = 1;

    float p = (float)((double)t->timeScale * (double)d * (double)t->ticksPerSecond / 1.0e9);
    p += t->passedTime;

    int32_t ticks = (int32_t)p;
    if (ticks > kMaxTicks) ticks = kMaxTicks;
    t->ticks = ticks;

    p -= (float)ticks;
    t->partialTick = p;
    t->fps = (float)(1.0e9 / (double)d);
    t->passedTime = p;
}

void Timer_advance(Timer* t)
{
    Timer_advanceTo(t, Clock_nanos());
}
