// Mixing one 0.1 s block (4410 frames) with all 32 voices and all 4 music
// streams playing; argument 1: every voice moving so its gains ramp, 0: still.
// The time per block over the 0.1 s it plays for is the share of one core the
// output thread needs (1 ms: 1 %).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/math_tables.h"
#include "audio/sound.h"
#include "audio/sound_mixer.h"
#include "entity/entity.h"

static void BM_MixBlock32Voices4Streams(benchmark::State& state)
{
    Math_initTables();
    Sound_resetMixer();
    Sound_setOptions(true, true);
    Entity player{};
    Sound_setListener(&player);

    // Ten seconds of noise per sound, at two rates so both steps are exercised.
    const size_t frames = 441000;
    std::vector<int16_t> noise(frames);
    for (size_t i = 0; i < frames; i++) noise[i] = (int16_t)((rand() % 40000) - 20000);
    static Entity sources[SOUND_VOICE_COUNT];
    auto startAll = [&]() {
        for (int i = 0; i < SOUND_VOICE_COUNT; i++) {
            sources[i] = Entity{};
            sources[i].x = (float)(i % 8) * 3.0f - 12.0f;
            sources[i].z = (float)(i / 8) * 3.0f - 6.0f;
            Sound_startVoice(noise.data(), frames, i % 2 ? 22050.0f : 44100.0f, 0.8f, 0.9f + 0.01f * (float)i,
                             &sources[i], sources[i].x, sources[i].y, sources[i].z);
        }
        for (int i = 0; i < SOUND_MUSIC_COUNT; i++) {
            int16_t* music = (int16_t*)malloc(frames * 2 * sizeof(int16_t));
            for (size_t k = 0; k < frames * 2; k++) music[k] = noise[k / 2];
            Sound_startMusic(music, frames);
        }
    };
    startAll();
    std::vector<int16_t> out(SOUND_BLOCK_FRAMES * 2);
    int blocks = 0;
    for (auto _ : state) {
        Sound_fill(out.data(), SOUND_BLOCK_FRAMES);
        benchmark::DoNotOptimize(out.data());
        // Everyone walks a little and the player turns, so every gain ramps.
        if (state.range(0)) for (Entity& e : sources) e.x += 0.1f;
        if (state.range(0)) player.yRot += 3.0f;
        Sound_setListener(&player);
        if (++blocks == 90) {   // before the ten seconds run out
            state.PauseTiming();
            Sound_resetMixer();
            Sound_setListener(&player);
            startAll();
            blocks = 0;
            state.ResumeTiming();
        }
    }
    Sound_resetMixer();
}
BENCHMARK(BM_MixBlock32Voices4Streams)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
