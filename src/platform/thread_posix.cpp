// Detached threads over std::thread (pthreads).
#include "platform/thread.h"

#include <sched.h>

#include <thread>

// std::thread reports failure by throwing, so the catch turns that into false; core counting tries
// the affinity mask first.
bool Thread_startDetached(void (*run)(void* context), void* context)
{
    try {
        std::thread(run, context).detach();
        return true;
    } catch (...) {
        return false;
    }
}

int Thread_usableCores()
{
#ifdef CPU_COUNT
    cpu_set_t set;
    CPU_ZERO(&set);
    // Can fail where the kernel's CPU mask is larger than cpu_set_t; the count below then answers.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
#endif
    const int n = (int)std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}
