// Starting and stopping audio, and the step sounds: one of four variants of a
// name, decoded once into the cache and started on a voice.
#include "audio/sound.h"

#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "audio/sound_cache.h"
#include "audio/sound_mixer.h"
#include "audio/sound_output.h"
#include "entity/entity.h"
#include "platform/clock.h"

// Without a device the output thread never runs, so nobody else touches the mixer.
static bool outputOpen = false;

static void outputFailed()
{
    // The device is gone (unplugged): audio stays off for the rest of the run.
    soundMixer.running.store(false, std::memory_order_relaxed);
}

void Sound_init(bool musicOn, bool soundOn)
{
    SoundMixer* m = &soundMixer;
    Sound_resetMixer();
    m->running.store(false, std::memory_order_relaxed);
    Sound_setOptions(musicOn, soundOn);
    Random_initFromTime(&m->random, Platform_seedTime());
    m->nextMusicTime = Clock_millis() + 60000;
    if (!soundOutput.open(Sound_fill, outputFailed)) return;
    outputOpen = true;
    m->running.store(true, std::memory_order_relaxed);
    Music_startLoader();
}

void Sound_shutdown()
{
    if (outputOpen) {
        // The loader first: it may be about to hand a piece to the mixer.
        Music_stopLoader();
        soundOutput.close();
        outputOpen = false;
    }
    soundMixer.running.store(false, std::memory_order_relaxed);
    Sound_resetMixer();
    SoundCache_clear();
}

void Sound_play(const char* name, float volume, float pitch, Entity* source, float x, float y, float z)
{
    SoundMixer* m = &soundMixer;
    if (!m->running.load(std::memory_order_relaxed) || !m->soundOn.load(std::memory_order_relaxed)) return;
    if (strncmp(name, "step.", 5) != 0) return;
    int32_t variant = Random_nextInt(&m->random, 4) + 1;
    char path[SOUND_PATH_LENGTH];
    snprintf(path, sizeof path, "resources/sound/step/%s%d.ogg", name + 5, (int)variant);
    const SoundCacheEntry* e = SoundCache_get(path);
    if (!e) return;
    Sound_startVoice(e->samples, e->frames, e->sampleRate, volume, pitch, source, x, y, z);
}

void Sound_playAt(const char* name, float x, float y, float z, float volume, float pitch)
{
    Sound_play(name, volume, pitch, nullptr, x, y, z);
}

void Sound_playAtEntity(const char* name, Entity* entity, float volume, float pitch)
{
    // The listener is only ever set on this (the game's) thread.
    const Entity* listener = soundMixer.listener;
    if (!listener) return;
    float dx = entity->x - listener->x, dy = entity->y - listener->y, dz = entity->z - listener->z;
    if (!(dx * dx + dy * dy + dz * dz < 1024.0f)) return;
    Sound_play(name, volume, pitch, entity, entity->x, entity->y, entity->z);
}
