// Step sounds decoded once and kept for the run: 16 entries (four names with
// four variants each), filled in order, never evicted before shutdown.
#pragma once
#include <cstddef>
#include <cstdint>

enum { SOUND_CACHE_CAPACITY = 16, SOUND_CACHE_FAILURES = 64, SOUND_PATH_LENGTH = 64 };

struct SoundCacheEntry {
    char path[SOUND_PATH_LENGTH];
    int16_t* samples;           // mono, owned (malloc)
    size_t frames;
    float sampleRate;
};

struct SoundCache {
    SoundCacheEntry entries[SOUND_CACHE_CAPACITY];
    int32_t count;
    // Paths that failed to decode: not tried again this run.
    char failed[SOUND_CACHE_FAILURES][SOUND_PATH_LENGTH];
    int32_t failedCount;
    int32_t decodes;            // decode attempts so far
};

extern SoundCache soundCache;

// The cached sound of that path, decoded now if it is new. Null when the file
// cannot be decoded (now or before) or the cache is full.
const SoundCacheEntry* SoundCache_get(const char* path);
// Frees every sound and forgets the failures. Only when no voice plays.
void SoundCache_clear();
