// The heap on Windows: its allocator already gives large blocks pages of their
// own and returns freed ones, so the hints have nothing to do.
#include "platform/heap.h"

#include "platform/win32_support.h"

#include <psapi.h>

void Heap_keepLargeBlocksApart() {}

void Heap_releaseFreePages() {}

int64_t Heap_residentBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return (int64_t)counters.WorkingSetSize;
}

HeapUse Heap_use()
{
    // The C runtime's heap keeps no such totals; walking it would take long.
    return HeapUse{0, 0};
}
