// The heap's settings and trimming, over glibc's malloc.
#include "platform/heap.h"

#include <malloc.h>

#include <cstdio>

// Tunes glibc's malloc and measures memory: /proc/self/statm covers the whole process, mallinfo2
// the allocator alone.
void Heap_keepLargeBlocksApart()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void Heap_releaseFreePages()
{
    malloc_trim(0);
}

int64_t Heap_residentBytes()
{
    FILE* f = fopen("/proc/self/statm", "rb");
    if (!f) return 0;
    long pages = 0, resident = 0;
    int n = fscanf(f, "%ld %ld", &pages, &resident);
    fclose(f);
    // Both fields must parse; 1000 resident pages give 4096000 bytes.
    return n == 2 ? (int64_t)resident * 4096 : 0;
}

HeapUse Heap_use()
{
    struct mallinfo2 m = mallinfo2();
    return HeapUse{(int64_t)m.uordblks, (int64_t)(m.arena + m.hblkhd)};
}
