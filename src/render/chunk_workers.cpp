// Worker threads tessellating chunks from a snapshot of the level.
#include "render/chunk_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "mesh/block_shapes.h"
#include "mesh/face_groups.h"
#include "mesh/tessellator.h"
#include "platform/thread.h"
#include "render/chunk_renderer.h"
#include "world/level.h"

namespace {

// Tessellates a batch of chunks on background threads and hands the results to the main thread in
// submission order. ChunkWorkers_submit copies the level, fills the jobs and publishes their count
// under the mutex; a worker claims an index, runs the passes on it with its own Tessellator and
// sets the job's done flag. ChunkWorkers_next waits on that flag before giving out the geometry.
// The snapshot, eye and job ranges are written without the lock, so a batch may be submitted only
// once the last one is finished.
struct Job {
    ChunkGeometry out;
    int32_t x0, y0, z0, x1, y1, z1;
    int32_t capacity[2];  // floats in out.data
    // Stored with release after the output is written and loaded with acquire in
    // ChunkWorkers_next, so seeing true means the geometry is complete.
    std::atomic<bool> done;
};

}  // namespace

struct ChunkWorkers {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // The batch: read-only for the workers while it runs.
    Level snapshot{};
    size_t snapshotBlocks = 0, snapshotDepths = 0;
    float eye[3] = {0, 0, 0};
    bool backFaces = true;
    Job jobs[CHUNK_BATCH];
    int jobCount = 0;     // under the mutex
    int nextJob = 0;      // under the mutex: the next job to claim
    int resultCount = 0;  // main thread: jobs of the batch
    int nextResult = 0;   // main thread: the next job to hand out
};

static bool keepPass(Job* job, Tessellator* t, int pass, bool backFaces, const float eye[3])
{
    ChunkGeometry& g = job->out;
    unsigned groups = 0;
    Chunk_keepFacing(t, g.groupPlane[pass], &g.bounds[pass], eye, backFaces, &groups);
    g.groups[pass] = (uint8_t)groups;
    int n = t->vertices;
    // A vertex takes 8 floats: 3 of position, 2 of texture, 3 of colour. 100 vertices need 800
    // floats, with texture coordinates from float 300 and colours from float 500.
    if (n * 8 > job->capacity[pass]) {
        // On failure realloc leaves the old block alive, so the result goes to a temporary and
        // g.data keeps a pointer that can still be freed.
        float* grown = (float*)realloc(g.data[pass], sizeof(float) * (size_t)n * 8);
        if (!grown) return false;
        g.data[pass] = grown;
        job->capacity[pass] = n * 8;
    }
    g.vertices[pass] = n;
    if (n > 0) {
        memcpy(g.data[pass], t->vertexBuffer, sizeof(float) * (size_t)n * 3);
        memcpy(g.data[pass] + n * 3, t->texCoordBuffer, sizeof(float) * (size_t)n * 2);
        memcpy(g.data[pass] + n * 5, t->colorBuffer, sizeof(float) * (size_t)n * 3);
    }
    return true;
}

static void runJob(ChunkWorkers* w, Job* job, Tessellator* t)
{
    ChunkGeometry& g = job->out;
    g.layerOneSeen = false;
    for (int pass = 0; pass < 2; pass++) {
        g.emitted[pass] = false;
        g.vertices[pass] = 0;
        // Pass 0 has already learnt whether pass 1 has anything to make. Stopping only after the
        // two resets above keeps the slot's previous chunk from showing through.
        if (pass == 1 && !g.layerOneSeen) break;
        Tessellator_begin(t);
        bool other = false;
        g.emitted[pass] = BlockShapes_tessellateRange(&w->snapshot, t, job->x0, job->y0, job->z0, job->x1, job->y1,
                                                      job->z1, pass, &other);
        if (pass == 0) g.layerOneSeen = other;
        if (!keepPass(job, t, pass, w->backFaces, w->eye)) g.vertices[pass] = 0;
        Tessellator_clear(t);
    }
}

static void workerLoop(ChunkWorkers* w)
{
    // A worker's own batch (never drawn from here: the draw hook is not called).
    Tessellator* t = (Tessellator*)malloc(sizeof(Tessellator));
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        // Jobs are claimed under the lock, so a batch starting never meets a
        // worker still counting through the last one.
        w->wake.wait(lock, [&] { return w->stopping || w->nextJob < w->jobCount; });
        // Tested before claiming, so on a stop the unclaimed jobs are dropped, while a job already
        // running is finished first.
        if (w->stopping) break;
        int i = w->nextJob++;
        lock.unlock();
        if (t) runJob(w, &w->jobs[i], t);
        // Set even when the worker got no tessellator, or a waiting ChunkWorkers_next would spin
        // forever.
        w->jobs[i].done.store(true, std::memory_order_release);
        lock.lock();
    }
    lock.unlock();
    free(t);
}

int ChunkWorkers_defaultThreads()
{
    int cores = Thread_usableCores();
    // 2 cores give 1 worker, 4 give 3 and 8 are held to 4; a single core still gets 1.
    return std::clamp(cores - 1, 1, 4);
}

ChunkWorkers* ChunkWorkers_start(int threads)
{
    ChunkWorkers* w = new ChunkWorkers();
    for (Job& job : w->jobs) {
        job.out = ChunkGeometry{};
        job.capacity[0] = job.capacity[1] = 0;
        job.done.store(true);
    }
    for (int i = 0; i < std::max(threads, 1); i++) w->threads.emplace_back(workerLoop, w);
    return w;
}

void ChunkWorkers_stop(ChunkWorkers* w)
{
    if (!w) return;
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->stopping = true;
    }
    w->wake.notify_all();
    // Joined before anything is freed, since a worker may still be reading the snapshot or growing
    // a job's buffer.
    for (std::thread& t : w->threads) t.join();
    for (Job& job : w->jobs) {
        free(job.out.data[0]);
        free(job.out.data[1]);
    }
    free(w->snapshot.blocks);
    free(w->snapshot.lightDepths);
    delete w;
}

bool ChunkWorkers_idle(const ChunkWorkers* w)
{
    // Counts results handed out, not work finished: a batch with all jobs done is not idle until
    // its last result is taken.
    return w->nextResult >= w->resultCount;
}

void ChunkWorkers_releaseBuffers(ChunkWorkers* w)
{
    if (!w || !ChunkWorkers_idle(w)) return;
    for (Job& job : w->jobs) {
        for (int pass = 0; pass < 2; pass++) {
            free(job.out.data[pass]);
            job.out.data[pass] = nullptr;
            job.capacity[pass] = 0;
        }
    }
    // The level copy too (megabytes): the next batch takes a new one anyway.
    free(w->snapshot.blocks);
    free(w->snapshot.lightDepths);
    w->snapshot.blocks = nullptr;
    w->snapshot.lightDepths = nullptr;
    w->snapshotBlocks = w->snapshotDepths = 0;
}

bool ChunkWorkers_submit(ChunkWorkers* w, const Level* level, Chunk* const* chunks, const uint32_t* generations,
                         int count, float x, float y, float z, bool backFaces)
{
    // Only between batches: the workers are all waiting, nothing reads the snapshot.
    size_t blocks = (size_t)level->width * (size_t)level->height * (size_t)level->depth;
    size_t depths = (size_t)level->width * (size_t)level->height;
    if (blocks > w->snapshotBlocks || depths > w->snapshotDepths) {
        free(w->snapshot.blocks);
        free(w->snapshot.lightDepths);
        w->snapshot.blocks = (uint8_t*)malloc(blocks);
        w->snapshot.lightDepths = (int32_t*)malloc(depths * sizeof(int32_t));
        // A failed allocation records size 0, so the next submit finds its buffer too small and
        // tries again.
        w->snapshotBlocks = w->snapshot.blocks ? blocks : 0;
        w->snapshotDepths = w->snapshot.lightDepths ? depths : 0;
        if (!w->snapshot.blocks || !w->snapshot.lightDepths) return false;
    }
    // The struct copy below overwrites both pointers with the level's own. Without putting these
    // back, the memcpy would copy the level onto itself and the live arrays would later be freed
    // here.
    uint8_t* b = w->snapshot.blocks;
    int32_t* d = w->snapshot.lightDepths;
    w->snapshot = *level;  // sizes and colours; nothing else of it is read
    w->snapshot.blocks = b;
    w->snapshot.lightDepths = d;
    w->snapshot.renderer = nullptr;
    w->snapshot.tickList = nullptr;
    memcpy(b, level->blocks, blocks);
    memcpy(d, level->lightDepths, depths * sizeof(int32_t));
    count = std::min(count, (int)CHUNK_BATCH);
    for (int i = 0; i < count; i++) {
        Job& job = w->jobs[i];
        const Chunk* c = chunks[i];
        job.out.chunk = chunks[i];
        job.out.generation = generations[i];
        job.x0 = c->x0, job.y0 = c->y0, job.z0 = c->z0;
        job.x1 = c->x1, job.y1 = c->y1, job.z1 = c->z1;
        // Relaxed is enough, because the mutex taken below publishes this and the other job fields
        // to the worker that claims the job.
        job.done.store(false, std::memory_order_relaxed);
    }
    w->eye[0] = x, w->eye[1] = y, w->eye[2] = z;
    w->backFaces = backFaces;
    w->nextResult = 0;
    w->resultCount = count;
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->jobCount = count;
        w->nextJob = 0;
    }
    w->wake.notify_all();
    return true;
}

const ChunkGeometry* ChunkWorkers_next(ChunkWorkers* w, bool wait)
{
    if (w->nextResult >= w->resultCount) return nullptr;
    Job& job = w->jobs[w->nextResult];
    // Order is kept strictly: while job 0 is unfinished, a finished job 1 is held back too.
    if (!job.done.load(std::memory_order_acquire)) {
        if (!wait) return nullptr;
        while (!job.done.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    w->nextResult++;
    // Points into the job slot, so the contents last only until the next submit or
    // ChunkWorkers_releaseBuffers.
    return &job.out;
}
