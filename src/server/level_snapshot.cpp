// Compressing the level once per state for everyone joining, on a thread of its own.
#include "server/level_snapshot.h"

#include <cstring>
#include <new>
#include <zlib.h>

#include "world/level.h"

// Compresses blocks as a joining player receives them; false when deflate fails.
static bool compress(const uint8_t* blocks, int64_t count, std::vector<uint8_t>* out)
{
    z_stream z{};
    // 31: the gzip wrapper the client inflates.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // A level of 256 x 256 x 64 has 4194304 blocks, 0x400000, so the head is 00 40 00 00.
    uint8_t head[4] = {(uint8_t)(count >> 24), (uint8_t)(count >> 16), (uint8_t)(count >> 8), (uint8_t)count};
    try {
        // Room for the worst case at once: nothing below refills the output.
        out->resize(deflateBound(&z, (uLong)count + 4));
    } catch (const std::bad_alloc&) {
        deflateEnd(&z);
        return false;
    }
    z.next_out = out->data();
    z.avail_out = (uInt)out->size();
    z.next_in = head;
    z.avail_in = 4;
    int r = deflate(&z, Z_NO_FLUSH);
    // The blocks in slices that fit deflate's 32-bit counts.
    int64_t done = 0;
    while (r == Z_OK && done < count) {
        int64_t n = count - done < (1 << 30) ? count - done : (1 << 30);
        z.next_in = const_cast<Bytef*>(blocks + done);
        z.avail_in = (uInt)n;
        r = deflate(&z, done + n == count ? Z_FINISH : Z_NO_FLUSH);
        // avail_in is now what deflate left unread. Any remainder means the output is full, so the
        // loop ends without Z_STREAM_END and the result is a failure.
        done += n - z.avail_in;
        if (z.avail_in != 0) break;
    }
    // With no blocks the loop never ran, so the stream is still to be finished here.
    if (count == 0 && r == Z_OK) r = deflate(&z, Z_FINISH);
    bool ok = r == Z_STREAM_END;
    out->resize(ok ? z.total_out : 0);
    out->shrink_to_fit();
    deflateEnd(&z);
    return ok;
}

static void work(LevelCompressor* lc)
{
    std::unique_lock<std::mutex> hold(lc->lock);
    for (;;) {
        lc->wake.wait(hold, [lc] { return lc->stopping || lc->job; });
        // The job is tested rather than stopping, so one handed over before the stop is still
        // compressed.
        if (!lc->job) return;  // stopping with nothing in hand
        std::shared_ptr<LevelSnapshot> snap = lc->job;
        // Deflate runs unlocked, so LevelCompressor_busy does not wait for it on the caller's
        // thread.
        hold.unlock();
        snap->failed = !compress(snap->blocks.data(), (int64_t)snap->blocks.size(), &snap->data);
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<uint8_t>().swap(snap->blocks);
        // Stored last, with release: a thread that loads ready with acquire and sees true also
        // sees failed and data complete.
        snap->ready.store(true, std::memory_order_release);
        hold.lock();
        // Cleared under the lock, or the wait above would wake for the same job again.
        lc->job.reset();
        lc->busy = false;
    }
}

std::shared_ptr<LevelSnapshot> LevelCompressor_start(LevelCompressor* lc, const Level* level, uint64_t version)
{
    // The lock is let go between this test and the hand-over below, so starts must come from one
    // thread at a time.
    if (LevelCompressor_busy(lc)) return nullptr;
    std::shared_ptr<LevelSnapshot> snap;
    try {
        snap = std::make_shared<LevelSnapshot>();
        size_t n = (size_t)level->width * level->height * level->depth;
        snap->blocks.assign(level->blocks, level->blocks + n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    snap->version = version;
    std::lock_guard<std::mutex> hold(lc->lock);
    // Also true after a stop, so a later start clears stopping and runs a new worker.
    if (!lc->worker.joinable()) {
        lc->stopping = false;
        lc->worker = std::thread(work, lc);
    }
    lc->job = snap;
    lc->busy = true;
    lc->wake.notify_one();
    return snap;
}

bool LevelCompressor_busy(LevelCompressor* lc)
{
    std::lock_guard<std::mutex> hold(lc->lock);
    return lc->busy;
}

void LevelCompressor_stop(LevelCompressor* lc)
{
    {
        std::lock_guard<std::mutex> hold(lc->lock);
        lc->stopping = true;
        lc->wake.notify_one();
    }
    // Joined with the lock released, because the worker needs it to finish.
    if (lc->worker.joinable()) lc->worker.join();
    lc->job.reset();
    lc->busy = false;
}
