// The per-quad visibility step: three parallel phases over the chunks about
// to be drawn (set up their occluders, draw them into the image band by
// band, test every quad), the caller's thread working alongside the pool.
#include "render/quad_cull.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mesh/face_groups.h"
#include "mesh/occlusion_image.h"
#include "platform/clock.h"
#include "render/chunk_renderer.h"

// Occluders are taken from the nearest chunks until this many faces, which
// at the far view distance is every chunk in view at the probe's places: a
// far hill hides the land behind it as well as a near wall does.
static const int kOccluderBudget = 98304;
// Quads tested together before each is tested on its own.
static const int kRunQuads = 8;
// Cell rows per band of the image.
static const int kBandRows = 4;
// An occluder faces the eye only when the eye is this far in front of its plane.
static const float kFacingMargin = 1.0e-3f;

struct QuadCull {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // The phase under way: set under the mutex while no thread is in one.
    uint64_t phase = 0;
    void (*work)(QuadCull*, int) = nullptr;
    int items = 0;
    int active = 0;  // threads inside the phase, under the mutex
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<int64_t> workNanos{0};
    // This run's data, read-only while a phase runs (each item writes its own part).
    OcclusionImage image{};
    QuadCullView viewCopy{};
    const QuadCullView* view = &viewCopy;
    int slot = 0;  // of the chunks' results it writes
    Chunk* const* chunks = nullptr;
    int occluderChunks = 0;
    std::vector<int32_t> occluderStart, occluderCount;
    std::vector<int32_t> occluderRows;  // per chunk: lowest and highest pixel row its occluders reach
    std::vector<OccluderQuad> occluders;
    std::vector<int32_t> kept;  // per chunk
    // The test phase runs on while the caller draws: per chunk, done.
    bool testing = false;
    int count = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> tested;
    int testedCapacity = 0;
    int64_t startNanos = 0, waitNanos = 0;
    // A run in the background is led by a thread of its own in place of
    // the caller: handed over and finished under the mutex.
    std::thread leader;
    std::condition_variable leaderWake, leaderDone;
    bool leading = false;  // a run handed to the leader and not finished
};

static void runAll(QuadCull* q, bool led);

static void claimItems(QuadCull* q, void (*work)(QuadCull*, int))
{
    const int64_t start = Clock_nanos();
    bool any = false;
    for (;;) {
        int i = q->next.fetch_add(1, std::memory_order_relaxed);
        if (i >= q->items) break;
        work(q, i);
        any = true;
        q->done.fetch_add(1, std::memory_order_release);
    }
    if (any) q->workNanos.fetch_add(Clock_nanos() - start, std::memory_order_relaxed);
}

static void poolLoop(QuadCull* q)
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(q->mutex);
    for (;;) {
        q->wake.wait(lock, [&] { return q->stopping || q->phase != seen; });
        if (q->stopping) break;
        seen = q->phase;
        q->active++;
        void (*work)(QuadCull*, int) = q->work;
        lock.unlock();
        claimItems(q, work);
        lock.lock();
        q->active--;
    }
}

// Hands work(q, i) for i in [0, items) to the pool (which must have threads).
static void startPhase(QuadCull* q, void (*work)(QuadCull*, int), int items)
{
    {
        std::unique_lock<std::mutex> lock(q->mutex);
        // A thread still leaving the last phase must not claim from this one.
        while (q->active > 0) {
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
        q->work = work;
        q->items = items;
        q->next.store(0, std::memory_order_relaxed);
        q->done.store(0, std::memory_order_relaxed);
        q->phase++;
    }
    q->wake.notify_all();
}

// Runs work(q, i) for i in [0, items) on the pool and this thread; returns
// when every item is done.
static void runPhase(QuadCull* q, void (*work)(QuadCull*, int), int items)
{
    if (items <= 0) return;
    if (q->threads.empty()) {
        for (int i = 0; i < items; i++) work(q, i);
        return;
    }
    startPhase(q, work, items);
    claimItems(q, work);
    while (q->done.load(std::memory_order_acquire) < items) std::this_thread::yield();
}

// One item of the phase under way on this thread, if one is left.
static bool claimOne(QuadCull* q)
{
    int i = q->next.fetch_add(1, std::memory_order_relaxed);
    if (i >= q->items) return false;
    const int64_t start = Clock_nanos();
    q->work(q, i);
    q->done.fetch_add(1, std::memory_order_release);
    q->workNanos.fetch_add(Clock_nanos() - start, std::memory_order_relaxed);
    return true;
}

static void leaderLoop(QuadCull* q)
{
    std::unique_lock<std::mutex> lock(q->mutex);
    for (;;) {
        q->leaderWake.wait(lock, [&] { return q->stopping || q->leading; });
        if (q->stopping) break;
        lock.unlock();
        runAll(q, true);
        lock.lock();
        q->leading = false;
        q->leaderDone.notify_all();
    }
}

QuadCull* QuadCull_start(int threads)
{
    QuadCull* q = new QuadCull();
    for (int i = 0; i < threads; i++) q->threads.emplace_back(poolLoop, q);
    if (threads > 0) q->leader = std::thread(leaderLoop, q);
    return q;
}

void QuadCull_stop(QuadCull* q)
{
    if (!q) return;
    QuadCull_end(q);
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->stopping = true;
    }
    q->wake.notify_all();
    q->leaderWake.notify_all();
    for (std::thread& t : q->threads) t.join();
    if (q->leader.joinable()) q->leader.join();
    OcclusionImage_free(&q->image);
    delete q;
}

static bool hasBoxes(const Chunk* c)
{
    return c->quadBoxes && c->quadBoxCount == c->quads[0] && c->quads[0] > 0;
}

// How far the eye is in front of a face's plane (negative: behind it, where
// the face turns away). Groups 0 to 5 face -y, +y, -z, +z, -x, +x.
static float aheadOf(const QuadBox* b, const float origin[3], const float eye[3])
{
    static const int kAxis[6] = {1, 1, 2, 2, 0, 0};
    const int a = kAxis[b->group];
    const float plane = origin[a] + (float)b->lo[a] * (1.0f / (float)QUAD_BOX_UNITS);
    return (b->group & 1) ? eye[a] - plane : plane - eye[a];
}

// A quad of a chunk list may face away even when its group faces the eye
// (the eye between its planes, or within the margin the lists are built
// with): the GPU drops it, and so may we, while it faces away from every
// eye a later frame may draw this run for.
static bool facesAway(const QuadCullView* view, const QuadBox* b, const float origin[3])
{
    if (!view->backFacesCulled) return false;
    if (b->group < FACE_GROUP_OTHER) return aheadOf(b, origin, view->eye) < -(kFacingMargin + view->lagMove);
    if (b->slant == 0) return false;
    // A plant's quad, measured from its box's diagonal: that may lie a 64th
    // of a block off at the quad's ends and turn by up to about 0.03 from
    // it, which counts for more the farther the eye; an eye moving on x and
    // z moves up to root 2 times as far from it.
    const float* e = view->eye;
    const float cx = origin[0] + (float)(b->lo[0] + b->hi[0]) * (0.5f / (float)QUAD_BOX_UNITS);
    const float cz = origin[2] + (float)(b->lo[2] + b->hi[2]) * (0.5f / (float)QUAD_BOX_UNITS);
    const float far = std::sqrt((e[0] - cx) * (e[0] - cx) + (e[2] - cz) * (e[2] - cz));
    const float slack = kFacingMargin + 1.0f / 64.0f + 0.03f * far + view->lagMove * 1.4142136f;
    return QuadBox_slantAhead(b, origin, e) < -slack;
}

// Phase 1, per chunk: its opaque faces that face the eye, set up for drawing.
static void setUpOccluders(QuadCull* q, int i)
{
    const Chunk* c = q->chunks[i];
    int n = 0, low = 1 << 30, high = -1;
    if (hasBoxes(c)) {
        const float origin[3] = {(float)c->x0, (float)c->y0, (float)c->z0};
        const float* eye = q->view->eye;
        OccluderQuad* out = &q->occluders[(size_t)q->occluderStart[i]];
        for (int k = 0; k < c->quadBoxCount; k++) {
            const QuadBox& b = c->quadBoxes[k];
            if (!b.occludes) continue;
            if (aheadOf(&b, origin, eye) <= kFacingMargin) continue;  // turned away: GL culls it
            float corners[4][3];
            QuadBox_corners(&b, origin, corners);
            if (!OcclusionImage_setUpQuad(&q->image, corners, &out[n])) continue;
            low = std::min(low, (int)out[n].y0);
            high = std::max(high, (int)out[n].y1);
            n++;
        }
    }
    q->occluderCount[i] = n;
    q->occluderRows[(size_t)i * 2] = low;
    q->occluderRows[(size_t)i * 2 + 1] = high;
}

// Phase 2, per band of cell rows: every occluder, nearest chunk first.
static void drawBand(QuadCull* q, int band)
{
    const int row0 = band * kBandRows, row1 = row0 + kBandRows;
    const int y0 = row0 * OCCLUSION_CELL, y1 = row1 * OCCLUSION_CELL - 1;
    for (int i = 0; i < q->occluderChunks; i++) {
        if (q->occluderRows[(size_t)i * 2 + 1] < y0 || q->occluderRows[(size_t)i * 2] > y1) continue;
        const OccluderQuad* o = &q->occluders[(size_t)q->occluderStart[i]];
        for (int k = 0, n = q->occluderCount[i]; k < n; k++) {
            if (o[k].y1 < y0 || o[k].y0 > y1) continue;
            OcclusionImage_drawSetUp(&q->image, &o[k], row0, row1);
        }
    }
    OcclusionImage_finishRows(&q->image, row0, row1);
}

// Phase 3, per chunk: the indices of the quads that may show, in order.
static void testChunkLists(QuadCull* q, int i);

static void testChunk(QuadCull* q, int i)
{
    testChunkLists(q, i);
    q->tested[(size_t)i].store(1, std::memory_order_release);
}

static void testChunkLists(QuadCull* q, int i)
{
    Chunk* c = q->chunks[i];
    const int slot = q->slot;
    c->runKept[slot] = -1;
    q->kept[(size_t)i] = c->quads[0];
    if (!hasBoxes(c)) return;
    const int n = c->quadBoxCount;
    if (c->runCapacity[slot] < n * 6) {
        uint16_t* grown = (uint16_t*)realloc(c->runIndices[slot], sizeof(uint16_t) * (size_t)n * 6);
        if (!grown) return;
        c->runIndices[slot] = grown;
        c->runCapacity[slot] = n * 6;
    }
    const float origin[3] = {(float)c->x0, (float)c->y0, (float)c->z0};
    uint16_t* out = c->runIndices[slot];
    int kept = 0;
    // The whole list first, then runs of quads in their order (the
    // tessellator's walk keeps a run's quads near each other), then each quad.
    if (OcclusionImage_boxHidden(&q->image, &c->bounds[0])) {
        c->runKept[slot] = 0;
        q->kept[(size_t)i] = 0;
        return;
    }
    for (int k = 0; k < n; k++) {
        if (k % kRunQuads == 0) {
            const int end = std::min(n, k + kRunQuads);
            QuadBox run = c->quadBoxes[k];
            for (int j = k + 1; j < end; j++) {
                const QuadBox& b = c->quadBoxes[j];
                for (int a = 0; a < 3; a++) {
                    run.lo[a] = std::min(run.lo[a], b.lo[a]);
                    run.hi[a] = std::max(run.hi[a], b.hi[a]);
                }
            }
            AABB box = QuadBox_toAABB(&run, origin);
            if (OcclusionImage_boxHidden(&q->image, &box)) {
                k = end - 1;
                continue;
            }
        }
        const QuadBox& b = c->quadBoxes[k];
        if (facesAway(q->view, &b, origin)) continue;
        AABB box = QuadBox_toAABB(&b, origin);
        if (OcclusionImage_boxHidden(&q->image, &box)) continue;
        // The two triangles of the shared index list, the same split.
        uint16_t a = (uint16_t)(k * 4);
        uint16_t* e = &out[kept * 6];
        e[0] = a, e[1] = (uint16_t)(a + 1), e[2] = (uint16_t)(a + 3);
        e[3] = (uint16_t)(a + 1), e[4] = (uint16_t)(a + 2), e[5] = (uint16_t)(a + 3);
        kept++;
    }
    c->runKept[slot] = kept;
    q->kept[(size_t)i] = kept;
}

// The occluders, then the tests: the caller (or the leader) waits for the
// first two phases and the test phase runs on.
static void runAll(QuadCull* q, bool led)
{
    const int count = q->count;
    Chunk* const* chunks = q->chunks;
    const QuadCullView* view = q->view;
    if (!OcclusionImage_begin(&q->image, view->proj, view->mv, view->width, view->height, view->nearW,
                              view->depthBits)) {
        // Nothing hides anything: every chunk is left to be drawn whole.
        for (int i = 0; i < count; i++) q->tested[(size_t)i].store(1, std::memory_order_release);
        q->count = 0;
        return;
    }
    // The eye may move that far on each axis: up to root 3 times it in all.
    OcclusionImage_allowFor(&q->image, view->lagTurn, view->lagMove * 1.7320508f);
    // Room for every occluding face of the nearest chunks, up to the budget.
    int total = 0, k = 0;
    for (; k < count && total < kOccluderBudget; k++) {
        q->occluderStart[(size_t)k] = total;
        const Chunk* c = chunks[k];
        if (!hasBoxes(c)) continue;
        total += c->occluders;
    }
    q->occluderChunks = k;
    if ((int)q->occluders.size() < total) q->occluders.resize((size_t)total);
    runPhase(q, setUpOccluders, q->occluderChunks);
    runPhase(q, drawBand, (q->image.cellsY + kBandRows - 1) / kBandRows);
    if (q->threads.empty()) {
        for (int i = 0; i < count; i++) testChunk(q, i);
    } else if (led) {
        runPhase(q, testChunk, count);
    } else {
        startPhase(q, testChunk, count);
    }
}

void QuadCull_begin(QuadCull* q, const QuadCullView* view, Chunk* const* chunks, int count, int slot,
                    bool background)
{
    QuadCull_end(q);
    for (int i = 0; i < count; i++) chunks[i]->runKept[slot] = -1;
    if (count <= 0) return;
    q->startNanos = Clock_nanos();
    q->workNanos.store(0, std::memory_order_relaxed);
    q->viewCopy = *view;
    q->chunks = chunks;
    q->count = count;
    q->slot = slot;
    q->occluderChunks = 0;
    q->occluderStart.assign((size_t)count, 0);
    q->occluderCount.assign((size_t)count, 0);
    q->kept.assign((size_t)count, 0);
    q->occluderRows.assign((size_t)count * 2, 0);
    if (q->testedCapacity < count) {
        q->tested.reset(new std::atomic<uint8_t>[(size_t)count]);
        q->testedCapacity = count;
    }
    for (int i = 0; i < count; i++) q->tested[(size_t)i].store(0, std::memory_order_relaxed);
    q->testing = true;
    q->waitNanos = 0;
    if (background && q->leader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(q->mutex);
            q->leading = true;
        }
        q->leaderWake.notify_all();
        return;
    }
    runAll(q, false);
    q->waitNanos = Clock_nanos() - q->startNanos;
}

void QuadCull_awaitChunk(QuadCull* q, int i)
{
    if (!q->testing || i < 0 || i >= q->count) return;
    if (q->tested[(size_t)i].load(std::memory_order_acquire)) return;
    const int64_t start = Clock_nanos();
    // The chunks are claimed in order: this thread tests the next ones
    // until this one is done (by it or by another thread).
    while (!q->tested[(size_t)i].load(std::memory_order_acquire)) {
        if (!claimOne(q)) std::this_thread::yield();
    }
    q->waitNanos += Clock_nanos() - start;
}

QuadCullCounts QuadCull_end(QuadCull* q)
{
    QuadCullCounts counts{0, 0, 0, 0, 0};
    if (!q->testing) return counts;
    const int64_t start = Clock_nanos();
    {
        std::unique_lock<std::mutex> lock(q->mutex);
        q->leaderDone.wait(lock, [&] { return !q->leading; });
    }
    if (!q->threads.empty()) {
        while (claimOne(q)) {
        }
        while (q->done.load(std::memory_order_acquire) < q->items) std::this_thread::yield();
    }
    q->waitNanos += Clock_nanos() - start;
    q->testing = false;
    for (int i = 0; i < q->occluderChunks; i++) counts.occluders += q->occluderCount[(size_t)i];
    for (int i = 0; i < q->count; i++) {
        counts.tested += q->chunks[i]->quads[0];
        counts.kept += q->kept[(size_t)i];
    }
    counts.workNanos = q->workNanos.load(std::memory_order_relaxed);
    counts.waitNanos = q->waitNanos;
    return counts;
}

// ---- Whether it pays on the whole frame ----

// Frames with the step between trials without it (at first, and doubled
// after each trial it won clearly, up to the most), and frames it rests
// after a trial in which the frame was faster without it.
static const int kTrialEvery = 150;
static const int kTrialEveryMost = 2400;
static const int kTrialRest = 300;
// The first trial comes this many frames after the start (once the lists
// and the chunks' queries have settled).
static const int kFirstTrial = 30;
// The frame must be this much faster without the step for it to rest, and
// this much slower for a clear win.
static const double kTrialMargin = 0.03;
static const double kTrialClearWin = 0.15;

enum { TRIAL_ON, TRIAL_TRYING_OFF, TRIAL_RESTING, TRIAL_TRYING_ON };

void QuadTrial_init(QuadTrial* t)
{
    memset(t, 0, sizeof *t);
    t->state = TRIAL_ON;
    t->every = kTrialEvery;
    t->ranFrames = kTrialEvery - kFirstTrial;
}

static int64_t medianOf(const int64_t* v, int n)
{
    int64_t s[QUAD_TRIAL_FRAMES];
    memcpy(s, v, sizeof(int64_t) * (size_t)n);
    std::sort(s, s + n);
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

// The median frame without the step over the median with it (0 until
// there are enough of both).
static double offOverOn(const QuadTrial* t)
{
    if (t->onCount < QUAD_TRIAL_FRAMES || t->offCount < QUAD_TRIAL_OFF_FRAMES) return 0.0;
    const int64_t on = medianOf(t->on, QUAD_TRIAL_FRAMES);
    return on > 0 ? (double)medianOf(t->off, QUAD_TRIAL_OFF_FRAMES) / (double)on : 0.0;
}

bool QuadTrial_frame(QuadTrial* t, int64_t nowNanos)
{
    // The frame just ended, of the kind it was; the first of each kind after
    // a change (the pool waking, lists settling) is not counted.
    if (t->lastNanos > 0 && t->frames > 1) {
        const int64_t took = nowNanos - t->lastNanos;
        if (t->lastRan) t->on[t->onCount++ % QUAD_TRIAL_FRAMES] = took;
        else t->off[t->offCount++ % QUAD_TRIAL_OFF_FRAMES] = took;
        // Past a full set the counts only go round.
        if (t->onCount >= QUAD_TRIAL_FRAMES * 2) t->onCount -= QUAD_TRIAL_FRAMES;
        if (t->offCount >= QUAD_TRIAL_OFF_FRAMES * 2) t->offCount -= QUAD_TRIAL_OFF_FRAMES;
    }
    t->lastNanos = nowNanos;
    t->frames++;
    // A trial over: rest while the frames without the step were faster, else run it again.
    auto decide = [t] {
        const double ratio = offOverOn(t);
        const bool offFaster = ratio > 0.0 && ratio < 1.0 - kTrialMargin;
        t->state = offFaster ? TRIAL_RESTING : TRIAL_ON;
        t->every = ratio > 1.0 + kTrialClearWin ? std::min(t->every * 2, kTrialEveryMost) : kTrialEvery;
        t->frames = 1;
        if (t->state == TRIAL_ON) t->onCount = 0, t->ranFrames = 0;
    };
    switch (t->state) {
    case TRIAL_ON:
        if (t->ranFrames >= t->every) t->state = TRIAL_TRYING_OFF, t->frames = 1, t->offCount = 0;
        break;
    case TRIAL_TRYING_OFF:
        if (t->offCount >= QUAD_TRIAL_OFF_FRAMES) decide();
        break;
    case TRIAL_RESTING:
        if (t->frames > kTrialRest) t->state = TRIAL_TRYING_ON, t->frames = 1, t->onCount = 0;
        break;
    case TRIAL_TRYING_ON:
        if (t->onCount >= QUAD_TRIAL_FRAMES) decide();
        break;
    }
    t->lastRan = t->state == TRIAL_ON || t->state == TRIAL_TRYING_ON;
    return t->lastRan;
}

void QuadTrial_ran(QuadTrial* t, bool ran)
{
    t->lastRan = ran;
    if (ran) t->ranFrames++;
}
