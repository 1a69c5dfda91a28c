// Step sounds: the variant drawn from the audio random, decoded once into the
// 16-entry cache, mixed down to mono; missing, corrupt and oversized files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "audio/sound_cache.h"
#include "audio/vorbis_decode.h"
#include "audio_fixture.h"
#include "ogg_fixture.h"

namespace {

std::string stepPath(const std::string& name, int variant)
{
    return "resources/sound/step/" + name + std::to_string(variant) + ".ogg";
}

void writeMonoStep(const std::string& path, size_t frames, int rate = 44100)
{
    ASSERT_TRUE(OggFixture_write(path, OggFixture_tone(frames, rate, 440.0, {0.4f}), 1, rate)) << path;
}

double rms(const int16_t* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; i++) sum += (double)samples[i] * samples[i];
    return std::sqrt(sum / (double)count) / 32768.0;
}

int activeVoices()
{
    int n = 0;
    for (const Voice& v : soundMixer.voices) n += v.active ? 1 : 0;
    return n;
}

}  // namespace

class StepSounds : public HeadlessAudio {
protected:
    void SetUp() override
    {
        HeadlessAudio::SetUp();
        enterScratchDir();
    }
};

TEST_F(StepSounds, TheVariantComesFromTheAudioRandomAndEachIsDecodedOnce)
{
    const size_t lengths[] = {0, 1000, 2000, 3000, 4000};
    for (int v = 1; v <= 4; v++) writeMonoStep(stepPath("grass", v), lengths[v]);
    Random_setSeed(&soundMixer.random, 77);
    Random expected;
    Random_setSeed(&expected, 77);
    std::set<int> seen;
    for (int i = 0; i < 12; i++) {
        Sound_playAt("step.grass", 0, 0, 0, 1.0f, 1.0f);
        int variant = Random_nextInt(&expected, 4) + 1;
        seen.insert(variant);
        ASSERT_TRUE(soundMixer.voices[i].active);
        EXPECT_EQ(soundMixer.voices[i].frames, lengths[variant]) << "play " << i;
    }
    EXPECT_EQ(soundCache.decodes, (int)seen.size());
    EXPECT_EQ(soundCache.count, (int)seen.size());
    EXPECT_GE(seen.size(), 3u);
}

TEST_F(StepSounds, OnlyStepNamesPlayAndNothingLoadsWithSoundOff)
{
    for (int v = 1; v <= 4; v++) writeMonoStep(stepPath("grass", v), 500);
    for (const char* name : {"grass", "stepgrass", "Step.grass", "", "step"}) Sound_playAt(name, 0, 0, 0, 1, 1);
    EXPECT_EQ(activeVoices(), 0);
    EXPECT_EQ(soundCache.decodes, 0);

    Sound_setOptions(true, false);
    Sound_playAt("step.grass", 0, 0, 0, 1, 1);
    EXPECT_EQ(activeVoices(), 0);
    EXPECT_EQ(soundCache.decodes, 0);
    Sound_setOptions(true, true);
    Sound_playAt("step.grass", 0, 0, 0, 1, 1);
    EXPECT_EQ(activeVoices(), 1);
}

TEST_F(StepSounds, MissingAndCorruptFilesAreEachTriedOnce)
{
    // Garbage, a truncated file and an empty one, beside a missing one.
    writeMonoStep("whole.ogg", 4000);
    std::vector<char> whole(8192);
    FILE* f = fopen("whole.ogg", "rb");
    ASSERT_NE(f, nullptr);
    size_t n = fread(whole.data(), 1, whole.size(), f);
    fclose(f);
    std::ofstream(stepPath("broken", 1), std::ios::binary) << "OggS this is not a vorbis stream at all";
    std::ofstream(stepPath("broken", 2), std::ios::binary).write(whole.data(), (std::streamsize)(n < 60 ? n : 60));
    std::ofstream(stepPath("broken", 3), std::ios::binary);
    for (const std::string& path : {stepPath("missing", 1), stepPath("broken", 1), stepPath("broken", 2),
                                    stepPath("broken", 3)}) {
        int before = soundCache.decodes;
        for (int i = 0; i < 3; i++) EXPECT_EQ(SoundCache_get(path.c_str()), nullptr) << path;
        EXPECT_EQ(soundCache.decodes, before + 1) << path;
    }
    // Through the game's call: footsteps on a corrupt sound cost at most one decode per variant.
    for (int v = 1; v <= 4; v++) std::ofstream(stepPath("bad", v), std::ios::binary) << "OggS....";
    int before = soundCache.decodes;
    for (int i = 0; i < 40; i++) Sound_playAt("step.bad", 0, 0, 0, 1, 1);
    EXPECT_LE(soundCache.decodes - before, 4);
    EXPECT_EQ(activeVoices(), 0);
    EXPECT_EQ(soundCache.count, 0);
}

TEST_F(StepSounds, FilesOfMoreChannelsAreHeardAsTheirAverage)
{
    // One loud channel among two or six: the mono sound is the loud one's
    // share (a half, a sixth), not the first channel or the sum.
    struct Case {
        const char* name;
        std::vector<float> amps;
        double expected;
    } cases[] = {
        {"stereo", {0.6f, 0.0f}, 0.3},
        {"six", {0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f}, 0.1},
        {"mono", {0.6f}, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = stepPath(c.name, 1);
        int channels = (int)c.amps.size();
        ASSERT_TRUE(OggFixture_write(path, OggFixture_tone(8000, 44100, 440.0, c.amps), channels, 44100));
        const SoundCacheEntry* e = SoundCache_get(path.c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->frames, 8000u);
        EXPECT_FLOAT_EQ(e->sampleRate, 44100.0f);
        // A sine's RMS is its amplitude over the square root of two.
        EXPECT_NEAR(rms(e->samples + 1000, 6000), c.expected / std::sqrt(2.0), c.expected * 0.15);
    }
}

TEST_F(StepSounds, TheCacheHoldsSixteenSoundsAndThenPlaysNothingNew)
{
    for (int i = 0; i < 17; i++) writeMonoStep(stepPath("s", i), 100 + (size_t)i);
    for (int i = 0; i < 16; i++) ASSERT_NE(SoundCache_get(stepPath("s", i).c_str()), nullptr);
    EXPECT_EQ(SoundCache_get(stepPath("s", 16).c_str()), nullptr);
    EXPECT_EQ(soundCache.count, 16);
    const SoundCacheEntry* again = SoundCache_get(stepPath("s", 3).c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->frames, 103u);
}

TEST_F(StepSounds, OversizedFilesAreRefusedAndLongOnesCut)
{
    // Larger than a step sound may be: refused before it is read.
    std::string big = stepPath("big", 1);
    writeMonoStep(big, 1000);
    ASSERT_EQ(truncate(big.c_str(), 5 << 20), 0);
    EXPECT_EQ(SoundCache_get(big.c_str()), nullptr);

    // Fifty seconds (a chain of one-second parts): kept up to the length cap.
    std::string longPath = stepPath("long", 1);
    ASSERT_TRUE(OggFixture_write(longPath, OggFixture_tone(44100, 44100, 300.0, {0.3f}), 1, 44100, 50));
    const SoundCacheEntry* e = SoundCache_get(longPath.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->frames, (size_t)1 << 21);
}

TEST_F(StepSounds, AChainedFileStopsWhereItsFormatChanges)
{
    // One second of mono, then a part in stereo: only the mono part is kept.
    ASSERT_TRUE(OggFixture_write("a.ogg", OggFixture_tone(44100, 44100, 300.0, {0.3f}), 1, 44100));
    ASSERT_TRUE(OggFixture_write("b.ogg", OggFixture_tone(22050, 44100, 300.0, {0.3f, 0.3f}), 2, 44100, 1, 2000));
    std::ofstream out(stepPath("chain", 1), std::ios::binary);
    out << std::ifstream("a.ogg", std::ios::binary).rdbuf();
    out << std::ifstream("b.ogg", std::ios::binary).rdbuf();
    out.close();
    DecodedSound d;
    ASSERT_TRUE(Vorbis_decodeFile(stepPath("chain", 1).c_str(), DecodeLimits{1 << 20, 1 << 20},
                                  DECODE_MONO_OR_STEREO, nullptr, &d));
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.frames, 44100u);
    DecodedSound_free(&d);
}

TEST_F(StepSounds, AnEntityPlaysOnlyWithinThirtyTwoBlocksOfTheListener)
{
    for (int v = 1; v <= 4; v++) writeMonoStep(stepPath("wood", v), 500);
    Entity near{}, far{};
    near.x = 31.9f;
    far.x = 32.0f;
    Sound_playAtEntity("step.wood", &far, 1, 1);
    EXPECT_EQ(activeVoices(), 0);
    Sound_playAtEntity("step.wood", &near, 1, 1);
    ASSERT_EQ(activeVoices(), 1);
    EXPECT_EQ(soundMixer.voices[0].source, &near);
    EXPECT_FLOAT_EQ(soundMixer.voices[0].x, 31.9f);
    // Heard by nobody: no listener, no sound.
    Sound_setListener(nullptr);
    Sound_playAtEntity("step.wood", &near, 1, 1);
    EXPECT_EQ(activeVoices(), 1);
}
