// Clocks over POSIX clock_gettime.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

static int64_t readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int64_t Clock_nanos()
{
    return readClock(CLOCK_MONOTONIC);
}

int64_t Clock_millis()
{
    return readClock(CLOCK_MONOTONIC) / 1000000LL;
}

void Platform_sleepMillis(int millis)
{
    if (millis < 0) millis = 0;
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a tv_nsec of a full second or more.
    timespec req{millis / 1000, (long)(millis % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

int64_t Platform_wallSeconds()
{
    return (int64_t)time(nullptr);
}

int64_t Platform_processMillis()
{
    // Sums the processor time of all threads, so it can outrun the wall clock and barely moves
    // during sleeps.
    return readClock(CLOCK_PROCESS_CPUTIME_ID) / 1000000LL;
}
