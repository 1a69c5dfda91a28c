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
