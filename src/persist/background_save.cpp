// The worker thread of background saves and the hand-over of its result.
#include "persist/background_save.h"

#include <cstdio>
#include <system_error>

#include "persist/level_snapshot.h"

enum { SAVE_IDLE = 0, SAVE_RUNNING = 1, SAVE_FINISHED = 2 };

// The worker owns the snapshot and the result fields until it publishes
// SAVE_FINISHED (release); the main thread reads them after seeing it (acquire).
static void work(BackgroundSave* s)
{
    s->ok = LevelSnapshot_write(s->snapshot, s->path, s->why, sizeof s->why);
    if (!s->ok) fprintf(stderr, "Could not save %s: %s\n", s->path, s->why);
    LevelSnapshot_free(s->snapshot);
    s->snapshot = nullptr;
    s->state.store(SAVE_FINISHED, std::memory_order_release);
}

bool BackgroundSave_start(BackgroundSave* s, const SaveContext* ctx, const char* path, char* message,
                          size_t messageSize)
{
    if (s->state.load(std::memory_order_acquire) != SAVE_IDLE) {
        // A finished save not yet polled is taken now; a running one blocks this one.
        if (!BackgroundSave_poll(s, message, messageSize)) {
            snprintf(message, messageSize, "A save is already running");
            return false;
        }
    }
    s->snapshot = LevelSnapshot_take(ctx);
    if (!s->snapshot) {
        snprintf(message, messageSize, "Could not save the level: out of memory");
        return false;
    }
    snprintf(s->path, sizeof s->path, "%s", path);
    s->ok = false;
    s->why[0] = '\0';
    s->state.store(SAVE_RUNNING, std::memory_order_release);
    try {
        s->worker = std::thread(work, s);
    } catch (const std::system_error&) {
        LevelSnapshot_free(s->snapshot);
        s->snapshot = nullptr;
        s->state.store(SAVE_IDLE, std::memory_order_release);
        snprintf(message, messageSize, "Could not save the level: no thread to save on");
        return false;
    }
    snprintf(message, messageSize, "Saving level..");
    return true;
}

bool BackgroundSave_poll(BackgroundSave* s, char* message, size_t messageSize)
{
    if (s->state.load(std::memory_order_acquire) != SAVE_FINISHED) return false;
    if (s->worker.joinable()) s->worker.join();
    if (s->ok) snprintf(message, messageSize, "Level saved");
    else snprintf(message, messageSize, "Could not save the level: %s", s->why);
    s->state.store(SAVE_IDLE, std::memory_order_release);
    return true;
}

void BackgroundSave_wait(BackgroundSave* s)
{
    if (s->worker.joinable()) s->worker.join();
}
