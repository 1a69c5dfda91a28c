// Saving the level without stopping the game: the snapshot is taken on the main
// thread, then serialised, compressed and written (through path.tmp, as every
// save) on a worker thread. One save runs at a time.
#pragma once
#include <atomic>
#include <cstddef>
#include <thread>

#include "persist/level_file.h"

struct LevelSnapshot;

struct BackgroundSave {
    std::thread worker;
    std::atomic<int> state{0};  // idle, running, finished (the worker's result is then published)
    LevelSnapshot* snapshot = nullptr;
    char path[256] = {};
    bool ok = false;
    char why[256] = {};

    // A save still running when the process ends (an exit on an error path) is
    // let finish rather than cut off.
    ~BackgroundSave()
    {
        if (worker.joinable()) worker.join();
    }
};

// Takes the snapshot and starts the worker. False, with the reason in message,
// when a save is still running or memory runs out.
bool BackgroundSave_start(BackgroundSave* s, const SaveContext* ctx, const char* path, char* message,
                          size_t messageSize);
// Once the worker has finished: joins it, puts "Level saved" or why not into
// message and returns true (once per save). False while running or idle.
bool BackgroundSave_poll(BackgroundSave* s, char* message, size_t messageSize);
// Waits for a running save to end (at shutdown, before the last save).
void BackgroundSave_wait(BackgroundSave* s);
