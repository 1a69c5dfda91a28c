// What the two halves of the audio output share: the game's two callbacks, the
// stop flag and the thread that feeds the device.
#pragma once
#include <atomic>
#include <thread>

#include "platform/audio_output.h"

struct AudioFeed {
    AudioFillFn fill = nullptr;
    AudioFailFn failed = nullptr;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Keeps the callbacks and starts run(context) on the feed's thread.
void AudioFeed_start(AudioFeed* f, AudioFillFn fill, AudioFailFn failed, void (*run)(void*), void* context);
// True once a stop is asked for.
bool AudioFeed_stopping(const AudioFeed* f);
// The end of run: a device that failed while no stop was asked for is reported.
void AudioFeed_finish(AudioFeed* f);
// Asks the thread to stop, calls wake (when given) to cut its wait short, and
// waits for it to end.
void AudioFeed_stop(AudioFeed* f, void (*wake)() = nullptr);
