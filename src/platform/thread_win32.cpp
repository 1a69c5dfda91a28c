// Detached threads straight from the C runtime's _beginthreadex, not through
// std::thread: MinGW's pthreads library reuses the record of a detached thread
// that has ended while that thread is still on its way out, and the old
// thread's exit then clears the record of the next thread made, which starts
// and ends without running its function. Threads that are joined are not hit
// (the join waits for the old thread to be gone).
#include "platform/thread.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <process.h>

#include <new>
#include <thread>

namespace {

struct Start {
    void (*run)(void*);
    void* context;
};

unsigned __stdcall threadMain(void* p)
{
    Start start = *(Start*)p;
    delete (Start*)p;
    start.run(start.context);
    return 0;
}

}  // namespace

bool Thread_startDetached(void (*run)(void* context), void* context)
{
    Start* start = new (std::nothrow) Start{run, context};
    if (!start) return false;
    uintptr_t handle = _beginthreadex(nullptr, 0, threadMain, start, 0, nullptr);
    if (handle == 0) {
        delete start;
        return false;
    }
    CloseHandle((HANDLE)handle);
    return true;
}

int Thread_usableCores()
{
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        for (; process; process &= process - 1) n++;
        return n;
    }
    const int n = (int)std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}
