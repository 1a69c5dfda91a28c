// The software mixer: up to 32 effect voices placed in the world and 4 music
// streams summed into one 44100 Hz stereo 16-bit stream, 0.1 s at a time.
// The fill runs on the output thread; everything else here is the game's.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/random.h"

struct Entity;

enum {
    SOUND_RATE = 44100,
    SOUND_BLOCK_FRAMES = 4410,
    SOUND_VOICE_COUNT = 32,
    SOUND_MUSIC_COUNT = 4,
};

// Longest sound a voice plays (the position's integer part is 32 bits).
const size_t SOUND_VOICE_MAX_FRAMES = (size_t)1 << 31;

// One playing effect. It keeps its own copy of what it plays (the samples
// stay owned by the sound cache, which outlives every voice).
struct Voice {
    uint8_t active;
    const int16_t* samples;     // mono
    size_t frames;
    float sampleRate;
    uint64_t position;          // next source sample, 32.32 fixed point: long sounds keep advancing
    uint64_t step;              // source samples per output frame, 32.32
    float volume;
    Entity* source;             // followed entity, or null
    float x, y, z;
    float pan, gain;            // at the end of the previous block: where the ramp starts
};

struct MusicStream {
    uint8_t active;
    int16_t* samples;           // interleaved stereo, owned (malloc)
    size_t frames;
    size_t position;
};

struct SoundMixer {
    std::atomic<bool> running;  // output open and working
    std::atomic<bool> musicOn;
    std::atomic<bool> soundOn;

    int16_t block[SOUND_BLOCK_FRAMES * 2];
    int32_t blockPos;           // next frame of the block to hand out
    int32_t accLeft[SOUND_BLOCK_FRAMES];
    int32_t accRight[SOUND_BLOCK_FRAMES];
    int16_t scratch[SOUND_BLOCK_FRAMES];

    Voice voices[SOUND_VOICE_COUNT];
    MusicStream music[SOUND_MUSIC_COUNT];

    Entity* listener;
    float listenerX, listenerY, listenerZ, listenerYRot;

    std::mutex lock;            // voices, music, listener and its snapshot
    Random random;              // drawn on the game thread only
    int64_t nextMusicTime;      // Clock millis of the next music request
};

extern SoundMixer soundMixer;

// Hands out the next `frames` frames of output (interleaved left, right),
// mixing new blocks as needed. Holds the lock throughout.
void Sound_fill(int16_t* out, int32_t frames);
// Pan of a point by its horizontal direction from the listener, -1 (left) to 1 (right).
float Sound_pan(float x, float z);
// Starts a voice (the lock is taken here); false when all voices are busy or
// the step is not a positive number.
bool Sound_startVoice(const int16_t* samples, size_t frames, float sampleRate, float volume, float pitch,
                      Entity* source, float x, float y, float z);
// Hands interleaved stereo samples (malloc'ed) to the first free music stream;
// freed at once when all four play.
void Sound_startMusic(int16_t* samples, size_t frames);
// Every voice and stream stopped, music freed, the block and listener cleared.
void Sound_resetMixer();
