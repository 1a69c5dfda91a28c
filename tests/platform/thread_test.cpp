// Detached threads: every one started runs its function, also when each is
// made just after the one before it has done its work and is on its way out
// (the connect thread's pattern, one connect after another).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sched.h>
#endif

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

std::atomic<int> lastRun{0};
int nextNumber = 0;

void storeNumber(void* context)
{
    lastRun.store((int)(intptr_t)context, std::memory_order_release);
}

TEST(Thread, EveryDetachedThreadRunsItsFunction)
{
    for (int i = 0; i < 1000; i++) {
        int number = ++nextNumber;
        ASSERT_TRUE(Thread_startDetached(storeNumber, (void*)(intptr_t)number));
        int64_t until = Clock_millis() + 10000;
        while (lastRun.load(std::memory_order_acquire) != number && Clock_millis() < until) Platform_sleepMillis(0);
        ASSERT_EQ(lastRun.load(), number) << "thread " << i << " never ran";
    }
}

TEST(Thread, UsableCoresFollowTheProcesssAffinity)
{
    const int all = Thread_usableCores();
    ASSERT_GE(all, 1);
    EXPECT_LE(all, (int)std::max(std::thread::hardware_concurrency(), 1u));
    // Held to one core (as `taskset -c 0` does), the count says one.
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1)));
    EXPECT_EQ(Thread_usableCores(), 1);
    SetProcessAffinityMask(GetCurrentProcess(), process);
#else
    cpu_set_t was, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; c++) {
        if (CPU_ISSET(c, &was)) {
            CPU_SET(c, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(Thread_usableCores(), 1);
    sched_setaffinity(0, sizeof was, &was);
#endif
    EXPECT_EQ(Thread_usableCores(), all);
}

}  // namespace
