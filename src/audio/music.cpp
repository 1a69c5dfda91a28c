// Music scheduling on the game thread and the loader thread that decodes the
// pieces. The request (a path and two flags) passes between them without a
// lock: the path is written before the request is raised (release) and read
// after it is lowered (acquire); the loader clears the busy flag last.
#include "audio/music.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/random.h"
#include "audio/sound_mixer.h"
#include "audio/vorbis_decode.h"
#include "platform/clock.h"

namespace {

std::atomic<bool> musicBusy{false};
std::atomic<bool> musicRequest{false};
char musicPath[64];

std::atomic<bool> loaderStop{false};
std::thread loader;

// Music may run long, but not without end: a file of at most 64 MiB and at
// most ten minutes of 44100 Hz stereo (about 100 MiB) once decoded.
const size_t MUSIC_MAX_FRAMES = (size_t)10 * 60 * SOUND_RATE;
const DecodeLimits musicLimits{64u << 20, MUSIC_MAX_FRAMES};

bool stopRequested()
{
    return loaderStop.load(std::memory_order_acquire);
}

// The mixer plays music frames as they are: turns the decoded piece into
// 44100 Hz stereo, resampling linearly when the file has another rate.
int16_t* toMixerFormat(DecodedSound* d, size_t* framesOut)
{
    if (d->channels == 2 && d->sampleRate == SOUND_RATE) {
        int16_t* samples = d->samples;
        *framesOut = d->frames;
        d->samples = nullptr;
        return samples;
    }
    double ratio = (double)d->sampleRate / (double)SOUND_RATE;
    size_t frames = d->frames;
    if (d->sampleRate != SOUND_RATE) {
        double wanted = (double)d->frames / ratio;
        frames = wanted >= (double)MUSIC_MAX_FRAMES ? MUSIC_MAX_FRAMES : (size_t)wanted;
        if (frames == 0) frames = 1;
    }
    int16_t* out = (int16_t*)malloc(frames * 2 * sizeof(int16_t));
    if (!out) return nullptr;
    const size_t ch = (size_t)d->channels;
    const int16_t* in = d->samples;
    for (size_t i = 0; i < frames; i++) {
        if ((i & 0xFFFF) == 0 && stopRequested()) {
            free(out);
            return nullptr;
        }
        double position = (double)i * ratio;
        size_t k = (size_t)position;
        if (k >= d->frames) k = d->frames - 1;
        size_t k1 = k + 1 < d->frames ? k + 1 : k;
        double frac = position - (double)k;
        for (size_t c = 0; c < 2; c++) {
            size_t from = c < ch ? c : 0;   // mono goes to both sides
            int32_t s0 = in[k * ch + from], s1 = in[k1 * ch + from];
            out[i * 2 + c] = (int16_t)(int32_t)((double)s0 + (double)(s1 - s0) * frac);
        }
    }
    *framesOut = frames;
    return out;
}

void loadMusic(const char* path)
{
    DecodedSound decoded;
    if (!Vorbis_decodeFile(path, musicLimits, DECODE_MONO_OR_STEREO, &loaderStop, &decoded)) return;
    size_t frames = 0;
    int16_t* samples = toMixerFormat(&decoded, &frames);
    DecodedSound_free(&decoded);
    if (samples) Sound_startMusic(samples, frames);
}

void runLoader()
{
    while (!stopRequested()) {
        Platform_sleepMillis(10);
        if (!musicRequest.exchange(false, std::memory_order_acquire)) continue;
        char path[sizeof musicPath];
        memcpy(path, musicPath, sizeof path);
        loadMusic(path);
        musicBusy.store(false, std::memory_order_release);
    }
}

}  // namespace

void Music_tick()
{
    SoundMixer* m = &soundMixer;
    if (!m->running.load(std::memory_order_relaxed)) return;
    int64_t now = Clock_millis();
    if (now <= m->nextMusicTime) return;
    int32_t n = Random_nextInt(&m->random, 3);
    if (!musicBusy.load(std::memory_order_acquire)) {
        musicBusy.store(true, std::memory_order_relaxed);
        snprintf(musicPath, sizeof musicPath, "resources/music/calm%d.ogg", (int)n + 1);
        musicRequest.store(true, std::memory_order_release);
    }
    m->nextMusicTime = now + Random_nextInt(&m->random, 900000) + 300000;
}

void Music_startLoader()
{
    if (loader.joinable()) return;
    loaderStop.store(false, std::memory_order_release);
    loader = std::thread(runLoader);
}

void Music_stopLoader()
{
    loaderStop.store(true, std::memory_order_release);
    if (loader.joinable()) loader.join();
    musicRequest.store(false, std::memory_order_relaxed);
    musicBusy.store(false, std::memory_order_relaxed);
}

bool Music_busy()
{
    return musicBusy.load(std::memory_order_acquire);
}
