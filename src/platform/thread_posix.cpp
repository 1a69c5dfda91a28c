// Detached threads over std::thread (pthreads).
#include "platform/thread.h"

#include <thread>

bool Thread_startDetached(void (*run)(void* context), void* context)
{
    try {
        std::thread(run, context).detach();
        return true;
    } catch (...) {
        return false;
    }
}
