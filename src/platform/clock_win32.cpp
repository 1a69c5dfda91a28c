// Clocks over the high-resolution performance counter. Each clock keeps the
// counter's frequency it read first; Sleep runs at 1 ms granularity because the
// process asks for a 1 ms timer period while it runs.
#include "platform/clock.h"

#include "platform/win32_support.h"

#include <mmsystem.h>

#include <ctime>

namespace {

// timeBeginPeriod(1) at start-up, timeEndPeriod(1) at exit.
struct TimerPeriod {
    TimerPeriod() { timeBeginPeriod(1); }
    ~TimerPeriod() { timeEndPeriod(1); }
};
TimerPeriod timerPeriod;

int64_t counterFrequency()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? f.QuadPart : 1;
}

int64_t counter()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

// Ticks to units per second without overflow for any uptime.
int64_t scale(int64_t ticks, int64_t frequency, int64_t unitsPerSecond)
{
    return ticks / frequency * unitsPerSecond + ticks % frequency * unitsPerSecond / frequency;
}

}  // namespace

int64_t Clock_nanos()
{
    static const int64_t frequency = counterFrequency();
    return scale(counter(), frequency, 1000000000LL);
}

int64_t Clock_millis()
{
    static const int64_t frequency = counterFrequency();
    return scale(counter(), frequency, 1000LL);
}

void Platform_sleepMillis(int millis)
{
    Sleep(millis < 0 ? 0 : (DWORD)millis);
}

int64_t Platform_wallSeconds()
{
    return (int64_t)time(nullptr);
}

int64_t Platform_processMillis()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& f) { return (int64_t)(((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime); };
    return (ticks(kernel) + ticks(user)) / 10000;
}
