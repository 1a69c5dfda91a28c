// The heap's settings and trimming, over glibc's malloc.
#include "platform/heap.h"

#include <malloc.h>

void Heap_keepLargeBlocksApart()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void Heap_releaseFreePages()
{
    malloc_trim(0);
}
