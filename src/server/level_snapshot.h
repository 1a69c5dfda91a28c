// The level as joining players receive it: gzip of a 4-byte big-endian block
// count and then the blocks, made once for a state of the level and shared by
// everyone who joins meanwhile. The blocks are copied on the tick (a few
// milliseconds) and compressed by a worker thread owned by the compressor, so
// no tick waits for deflate.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct Level;

struct LevelSnapshot {
    uint64_t version;             // the level's change count when it was copied
    std::vector<uint8_t> blocks;  // the copy; given back once compressed
    std::vector<uint8_t> data;    // the compressed level, whole once ready
    std::atomic<bool> ready{false};
    bool failed = false;  // read only once ready
};

struct LevelCompressor {
    std::thread worker;
    std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<LevelSnapshot> job;  // waiting for the worker, or being compressed
    bool busy = false;
    bool stopping = false;
};

// Copies the level's blocks into a new snapshot of that version and hands it
// to the worker (started on first use). Null when one is still being
// compressed (one at a time) or memory runs out.
std::shared_ptr<LevelSnapshot> LevelCompressor_start(LevelCompressor* lc, const Level* level, uint64_t version);
// True while a snapshot is being compressed.
bool LevelCompressor_busy(LevelCompressor* lc);
// Stops and joins the worker (after the snapshot in hand, if any).
void LevelCompressor_stop(LevelCompressor* lc);
