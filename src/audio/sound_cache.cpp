// The step-sound cache: each file decoded once, mixed down to mono; files that
// fail are remembered so a bad file costs one decode, not one per footstep.
#include "audio/sound_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/vorbis_decode.h"

SoundCache soundCache{};

// A step sound is short: a few MiB of file, at most about 47 s at 44100 Hz.
static const DecodeLimits stepLimits{4u << 20, 1u << 21};

static bool hasFailed(const SoundCache* c, const char* path)
{
    for (int32_t i = 0; i < c->failedCount; i++)
        if (strcmp(c->failed[i], path) == 0) return true;
    return false;
}

static void rememberFailure(SoundCache* c, const char* path)
{
    if (c->failedCount >= SOUND_CACHE_FAILURES) return;
    snprintf(c->failed[c->failedCount++], SOUND_PATH_LENGTH, "%s", path);
}

const SoundCacheEntry* SoundCache_get(const char* path)
{
    SoundCache* c = &soundCache;
    for (int32_t i = 0; i < c->count; i++)
        if (strcmp(c->entries[i].path, path) == 0) return &c->entries[i];
    if (c->count >= SOUND_CACHE_CAPACITY || hasFailed(c, path)) return nullptr;
    c->decodes++;
    DecodedSound decoded;
    if (!Vorbis_decodeFile(path, stepLimits, DECODE_MONO, nullptr, &decoded)) {
        rememberFailure(c, path);
        return nullptr;
    }
    SoundCacheEntry* e = &c->entries[c->count++];
    snprintf(e->path, sizeof e->path, "%s", path);
    e->samples = decoded.samples;
    e->frames = decoded.frames;
    e->sampleRate = (float)decoded.sampleRate;
    return e;
}

void SoundCache_clear()
{
    SoundCache* c = &soundCache;
    for (int32_t i = 0; i < c->count; i++) free(c->entries[i].samples);
    *c = SoundCache{};
}
