// How the process's heap holds memory: large blocks apart from the rest, and
// freed pages given back to the system.
#pragma once
#include <cstdint>

// Blocks of 128 KB and more get pages of their own, given back when freed.
// (glibc raises its threshold after the first large free; chunk geometry
// freed in the heap would then stay resident.) Call once, before any thread.
void Heap_keepLargeBlocksApart();
// Gives back the free pages inside the heap: memory freed by a level's
// set-up and the renderer's first frames stays resident otherwise. Takes a
// few milliseconds.
void Heap_releaseFreePages();
// The process's resident memory in bytes (0 where it cannot be read).
int64_t Heap_residentBytes();

struct HeapUse {
    int64_t inUseBytes;  // allocated and not freed
    int64_t heldBytes;   // taken from the system by the allocator
};
// What malloc has handed out and what it holds (zeros where it cannot say).
HeapUse Heap_use();
