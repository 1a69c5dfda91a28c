// The sound card: one 44100 Hz stereo 16-bit stream, fed period by period from
// an output thread of its own. Without a usable device nothing starts.
#pragma once
#include <cstdint>

enum { AUDIO_OUTPUT_RATE = 44100, AUDIO_OUTPUT_CHANNELS = 2 };

// Writes `frames` interleaved frames (left, right) of 16-bit samples. Called on
// the output thread for every period, any number of frames.
typedef void (*AudioFillFn)(int16_t* out, int32_t frames);
// Called once on the output thread when the device fails for good (unplugged);
// no more fills follow.
typedef void (*AudioFailFn)();

// Opens the "default" device and starts the output thread. False when there is
// no usable device; nothing is printed either way. One output at a time.
bool AudioOutput_open(AudioFillFn fill, AudioFailFn failed);
// Stops the output thread (it notices within about 100 ms) and closes the device.
void AudioOutput_close();
// The period the device granted, in frames (0 when closed).
int32_t AudioOutput_periodFrames();
