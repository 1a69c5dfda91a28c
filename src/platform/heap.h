// How the process's heap holds memory: large blocks apart from the rest, and
// freed pages given back to the system.
#pragma once

// Blocks of 128 KB and more get pages of their own, given back when freed.
// (glibc raises its threshold after the first large free; chunk geometry
// freed in the heap would then stay resident.) Call once, before any thread.
void Heap_keepLargeBlocksApart();
// Gives back the free pages inside the heap: memory freed by a level's
// set-up and the renderer's first frames stays resident otherwise. Takes a
// few milliseconds.
void Heap_releaseFreePages();
