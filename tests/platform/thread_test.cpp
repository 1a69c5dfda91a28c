// Detached threads: every one started runs its function, also when each is
// made just after the one before it has done its work and is on its way out
// (the connect thread's pattern, one connect after another).
#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace
