// The feed thread both halves of the audio output run.
#include "platform/audio_output_common.h"

void AudioFeed_start(AudioFeed* f, AudioFillFn fill, AudioFailFn failed, void (*run)(void*), void* context)
{
    f->fill = fill;
    f->failed = failed;
    // Cleared before the thread exists, so a feed that was stopped earlier can start again without
    // run seeing the old stop.
    f->stop.store(false, std::memory_order_release);
    f->thread = std::thread(run, context);
}

bool AudioFeed_stopping(const AudioFeed* f)
{
    return f->stop.load(std::memory_order_acquire);
}

void AudioFeed_finish(AudioFeed* f)
{
    if (!AudioFeed_stopping(f)) f->failed();
}

void AudioFeed_stop(AudioFeed* f, void (*wake)())
{
    f->stop.store(true, std::memory_order_release);
    // The flag is set first, so a thread roused by wake sees the stop instead of waiting again.
    if (wake) wake();
    if (f->thread.joinable()) f->thread.join();
}
