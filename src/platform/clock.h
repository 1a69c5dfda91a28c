// Monotonic clocks, short sleeps and the clocks used to seed random generators.
#pragma once
#include <cstdint>

// Nanoseconds on a monotonic clock; never decreases.
int64_t Clock_nanos();
// Milliseconds on the same monotonic clock; never decreases.
int64_t Clock_millis();

// Sleeps the calling thread for about that many milliseconds (0 yields).
void Platform_sleepMillis(int millis);

// Seconds since the epoch (wall clock).
int64_t Platform_wallSeconds();
// Milliseconds of processor time used by the process so far.
int64_t Platform_processMillis();
// What random generators are seeded from (Random_initFromTime): the wall
// clock's seconds in nanoseconds plus the process's milliseconds.
inline int64_t Platform_seedTime()
{
    return (int64_t)((uint64_t)Platform_wallSeconds() * 1000000000ULL + (uint64_t)Platform_processMillis());
}
