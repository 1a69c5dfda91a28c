// Chunk tessellation on worker threads. A batch of chunks is tessellated from
// a copy of the level taken when the batch starts, so workers never see a
// level half-way through an edit; the main thread only turns what they made
// into display lists.
#pragma once
#include <cstdint>

#include "world/aabb.h"

struct Chunk;
struct Level;
struct ChunkWorkers;

// What a worker made of one chunk: per pass the kept quads (positions, then
// texture coordinates, then colours), their face groups, and whether the
// pass holds anything.
struct ChunkGeometry {
    Chunk* chunk;
    uint32_t generation;  // the chunk's when the batch started
    bool emitted[2];
    bool layerOneSeen;
    float groupPlane[2][6];
    AABB bounds[2];  // of every quad made, kept or not
    uint8_t groups[2];
    int32_t vertices[2];
    float* data[2];  // vertices * 8 floats, owned by the workers
};

// Starts `threads` workers (at least one).
ChunkWorkers* ChunkWorkers_start(int threads);
// Waits for the batch under way and ends the workers.
void ChunkWorkers_stop(ChunkWorkers* w);
// Worker threads for this machine: one core is left to the main thread.
int ChunkWorkers_defaultThreads();
// True when no batch is under way (every result taken).
bool ChunkWorkers_idle(const ChunkWorkers* w);
// Between batches: frees the geometry the jobs kept (each grown to the largest
// chunk it ever made) and the copy of the level, to be made again for the
// next batch.
void ChunkWorkers_releaseBuffers(ChunkWorkers* w);
// Copies the level and starts tessellating `count` chunks (at most
// CHUNK_BATCH) in that order, faces chosen for an eye at (x, y, z). False
// (nothing started) when no memory can be had for the copy.
enum { CHUNK_BATCH = 64 };
bool ChunkWorkers_submit(ChunkWorkers* w, const Level* level, Chunk* const* chunks, const uint32_t* generations,
                         int count, float x, float y, float z, bool backFaces);
// The next finished chunk in submission order, or null when it is not done
// yet (wait: block until it is). Each comes once.
const ChunkGeometry* ChunkWorkers_next(ChunkWorkers* w, bool wait);
