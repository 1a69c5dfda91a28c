// Mixing: voices resampled linearly, attenuated by distance and panned by
// direction, with gain and pan ramped across each block so moving sources do
// not click; music added at full volume; the sum clamped to +-32000.
#include "audio/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/math_tables.h"
#include "audio/sound.h"
#include "entity/entity.h"

SoundMixer soundMixer{};

namespace {

const float PI = 3.1415927f;
const float HEARING_DISTANCE = 32.0f;
const int32_t SAMPLE_LIMIT = 32000;

// Gains and pans are used as 16.16 factors: anything not a number, or outside
// the range, would overflow the products or be undefined when converted.
float clampGain(float g)
{
    if (!(g > 0.0f)) return 0.0f;
    return g < 1.0f ? g : 1.0f;
}

float clampPan(float p)
{
    if (!std::isfinite(p)) return 0.0f;
    return std::clamp(p, -1.0f, 1.0f);
}

float distanceGain(const SoundMixer* m, float volume, float x, float y, float z)
{
    float dx = x - m->listenerX, dy = y - m->listenerY, dz = z - m->listenerZ;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return clampGain(volume * std::max(0.0f, 1.0f - d / HEARING_DISTANCE));
}

void channelGains(float gain, float pan, int32_t* left, int32_t* right)
{
    *left = (int32_t)(gain * (1.0f - std::max(pan, 0.0f)) * 65536.0f);
    *right = (int32_t)(gain * (1.0f + std::min(pan, 0.0f)) * 65536.0f);
}

void takeListenerSnapshot(SoundMixer* m)
{
    if (!m->listener) return;
    m->listenerX = m->listener->x;
    m->listenerY = m->listener->y;
    m->listenerZ = m->listener->z;
    m->listenerYRot = m->listener->yRot;
}

void stopMusic(MusicStream* s)
{
    free(s->samples);
    *s = MusicStream{};
}

void mixMusic(SoundMixer* m)
{
    bool on = m->musicOn.load(std::memory_order_relaxed);
    for (MusicStream& s : m->music) {
        if (!s.active) continue;
        if (!on) {
            // Music switched off stops the track for good.
            stopMusic(&s);
            continue;
        }
        size_t n = std::min(s.frames - s.position, (size_t)SOUND_BLOCK_FRAMES);
        const int16_t* in = s.samples + s.position * 2;
        for (size_t i = 0; i < n; i++) {
            m->accLeft[i] += in[i * 2];
            m->accRight[i] += in[i * 2 + 1];
        }
        s.position += n;
        if (s.position >= s.frames) stopMusic(&s);
    }
}

// One sample interpolated between s0 and s1 at a 32-bit fraction, truncated
// toward zero.
inline int16_t interpolate(int32_t s0, int32_t s1, uint32_t frac)
{
    int64_t num = ((int64_t)s0 << 32) + (int64_t)(s1 - s0) * (int64_t)frac;
    return (int16_t)((num + ((num >> 63) & 0xFFFFFFFFLL)) >> 32);
}

// Steps from `position` (32.32) before it reaches `limit`, at most `most`.
int32_t stepsBefore(uint64_t position, uint64_t step, uint64_t limit, int32_t most)
{
    if (position >= limit) return 0;
    uint64_t n = (limit - position + step - 1) / step;
    return n < (uint64_t)most ? (int32_t)n : most;
}

// Linear interpolation of the voice's samples into the scratch; the last
// sample fades toward zero. Returns how many values were made.
int32_t resample(Voice* v, int16_t* scratch)
{
    const int16_t* samples = v->samples;
    const uint64_t frames = v->frames;
    const uint64_t step = v->step;
    uint64_t position = v->position;
    // While a next sample exists the loop needs no check; the last one fades to 0.
    int32_t inner = stepsBefore(position, step, (frames - 1) << 32, SOUND_BLOCK_FRAMES);
    int32_t count = stepsBefore(position, step, frames << 32, SOUND_BLOCK_FRAMES);
    for (int32_t i = 0; i < inner; i++) {
        const int16_t* pair = samples + (size_t)(position >> 32);
        scratch[i] = interpolate(pair[0], pair[1], (uint32_t)position);
        position += step;
    }
    for (int32_t i = inner; i < count; i++) {
        scratch[i] = interpolate(samples[(size_t)(position >> 32)], 0, (uint32_t)position);
        position += step;
    }
    v->position = position;
    return count;
}

// i / 4410 in 0.32 fixed point, rounded up: (d * fraction[i]) >> 32 is then
// exactly d * i / 4410 rounded down for every 0 <= d <= 65536 and i < 4410
// (the remainder of a true quotient is never within 2^-16 of the next integer).
const uint32_t* rampFractions()
{
    static const struct Table {
        uint32_t f[SOUND_BLOCK_FRAMES];
        Table()
        {
            for (uint64_t i = 0; i < SOUND_BLOCK_FRAMES; i++)
                f[i] = (uint32_t)(((i << 32) + SOUND_BLOCK_FRAMES - 1) / SOUND_BLOCK_FRAMES);
        }
    } table;
    return table.f;
}

// The hottest loops of the game's audio: built twice, and the wider vectors
// are taken where the processor has them (the choice needs the ELF loader's
// ifunc, so Windows builds have the default one only).
#ifdef _WIN32
#define MIX_CLONES
#else
#define MIX_CLONES __attribute__((target_clones("avx2", "default")))
#endif
MIX_CLONES void mixVoice(SoundMixer* m, Voice* v)
{
    int32_t count = resample(v, m->scratch);
    float pan = clampPan(Sound_pan(v->x, v->z));
    float gain = distanceGain(m, v->volume, v->x, v->y, v->z);
    int32_t left0, right0, left1, right1;
    channelGains(v->gain, v->pan, &left0, &right0);
    channelGains(gain, pan, &left1, &right1);
    const int16_t* s = m->scratch;
    int32_t* accLeft = m->accLeft;
    int32_t* accRight = m->accRight;
    if (left1 == left0 && right1 == right0) {
        for (int32_t i = 0; i < count; i++) {
            accLeft[i] += (s[i] * left0) >> 16;
            accRight[i] += (s[i] * right0) >> 16;
        }
    } else {
        // Ramp from the previous block's gains to this block's across the block:
        // gain i = gain0 + (gain1 - gain0) * i / 4410, the division truncating.
        const uint32_t* fraction = rampFractions();
        uint32_t al = (uint32_t)std::abs(left1 - left0), ar = (uint32_t)std::abs(right1 - right0);
        int32_t ml = left1 < left0 ? -1 : 0, mr = right1 < right0 ? -1 : 0;
        for (int32_t i = 0; i < count; i++) {
            int32_t ql = (int32_t)(((uint64_t)al * fraction[i]) >> 32);
            int32_t qr = (int32_t)(((uint64_t)ar * fraction[i]) >> 32);
            accLeft[i] += (s[i] * (left0 + ((ql ^ ml) - ml))) >> 16;
            accRight[i] += (s[i] * (right0 + ((qr ^ mr) - mr))) >> 16;
        }
    }
    v->pan = pan;
    v->gain = gain;
    if (count == 0) v->active = 0;
}

void mixBlock(SoundMixer* m)
{
    memset(m->accLeft, 0, sizeof m->accLeft);
    memset(m->accRight, 0, sizeof m->accRight);
    mixMusic(m);
    for (Voice& v : m->voices)
        if (v.active) mixVoice(m, &v);
    // Both switches off: silence, though the voices went on advancing.
    if (!m->musicOn.load(std::memory_order_relaxed) && !m->soundOn.load(std::memory_order_relaxed)) {
        memset(m->block, 0, sizeof m->block);
        return;
    }
    for (int32_t i = 0; i < SOUND_BLOCK_FRAMES; i++) {
        m->block[i * 2] = (int16_t)std::clamp(m->accLeft[i], -SAMPLE_LIMIT, SAMPLE_LIMIT);
        m->block[i * 2 + 1] = (int16_t)std::clamp(m->accRight[i], -SAMPLE_LIMIT, SAMPLE_LIMIT);
    }
}

}  // namespace

void Sound_fill(int16_t* out, int32_t frames)
{
    SoundMixer* m = &soundMixer;
    std::lock_guard<std::mutex> hold(m->lock);
    while (frames > 0) {
        if (m->blockPos >= SOUND_BLOCK_FRAMES) {
            mixBlock(m);
            m->blockPos = 0;
        }
        int32_t n = std::min(SOUND_BLOCK_FRAMES - m->blockPos, frames);
        memcpy(out, m->block + (size_t)m->blockPos * 2, (size_t)n * 2 * sizeof(int16_t));
        out += (size_t)n * 2;
        m->blockPos += n;
        frames -= n;
    }
}

float Sound_pan(float x, float z)
{
    const SoundMixer* m = &soundMixer;
    float dx = x - m->listenerX, dz = z - m->listenerZ;
    float d = std::sqrt(dx * dx + dz * dz);
    if (!(d > 0.0f)) return 0.0f;    // straight above or below, or not a number
    float a = PI - m->listenerYRot * PI / 180.0f;
    return clampPan((dz / d * Math_sin(a) - dx / d * Math_cos(a)) * std::min(1.0f, d / 2.0f));
}

bool Sound_startVoice(const int16_t* samples, size_t frames, float sampleRate, float volume, float pitch,
                      Entity* source, float x, float y, float z)
{
    float step = pitch * sampleRate / (float)SOUND_RATE;
    // A step that is not positive would never end the voice, or read before its samples.
    if (!samples || frames == 0 || frames > SOUND_VOICE_MAX_FRAMES || !(step > 0.0f) || !std::isfinite(step))
        return false;
    // In 32.32 fixed point; a step past the end of any sound ends it after one sample.
    uint64_t fixedStep = step < 2147483648.0f ? (uint64_t)((double)step * 4294967296.0) : (uint64_t)1 << 63;
    if (fixedStep == 0) return false;
    SoundMixer* m = &soundMixer;
    std::lock_guard<std::mutex> hold(m->lock);
    takeListenerSnapshot(m);
    for (Voice& v : m->voices) {
        if (v.active) continue;
        v.samples = samples;
        v.frames = frames;
        v.sampleRate = sampleRate;
        v.volume = volume;
        v.step = fixedStep;
        v.source = source;
        v.x = x;
        v.y = y;
        v.z = z;
        v.position = 0;
        v.pan = Sound_pan(x, z);
        v.gain = distanceGain(m, volume, x, y, z);
        v.active = 1;
        return true;
    }
    return false;
}

void Sound_startMusic(int16_t* samples, size_t frames)
{
    SoundMixer* m = &soundMixer;
    {
        std::lock_guard<std::mutex> hold(m->lock);
        for (MusicStream& s : m->music) {
            if (s.active) continue;
            s.samples = samples;
            s.frames = frames;
            s.position = 0;
            s.active = 1;
            return;
        }
    }
    free(samples);
}

void Sound_resetMixer()
{
    SoundMixer* m = &soundMixer;
    std::lock_guard<std::mutex> hold(m->lock);
    for (Voice& v : m->voices) v = Voice{};
    for (MusicStream& s : m->music) stopMusic(&s);
    m->blockPos = SOUND_BLOCK_FRAMES;
    m->listener = nullptr;
    m->listenerX = m->listenerY = m->listenerZ = m->listenerYRot = 0.0f;
}

void Sound_setOptions(bool musicOn, bool soundOn)
{
    soundMixer.musicOn.store(musicOn, std::memory_order_relaxed);
    soundMixer.soundOn.store(soundOn, std::memory_order_relaxed);
}

void Sound_setListener(Entity* entity)
{
    SoundMixer* m = &soundMixer;
    std::lock_guard<std::mutex> hold(m->lock);
    m->listener = entity;
    takeListenerSnapshot(m);
    for (Voice& v : m->voices) {
        if (!v.active || !v.source) continue;
        v.x = v.source->x;
        v.y = v.source->y;
        v.z = v.source->z;
    }
}

void Sound_moveSource(Entity* from, Entity* to)
{
    SoundMixer* m = &soundMixer;
    std::lock_guard<std::mutex> hold(m->lock);
    for (Voice& v : m->voices)
        if (v.active && v.source == from) v.source = to;
}

void Sound_detachSources()
{
    SoundMixer* m = &soundMixer;
    std::lock_guard<std::mutex> hold(m->lock);
    for (Voice& v : m->voices) v.source = nullptr;
}
