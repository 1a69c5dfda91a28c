// The real ALSA output, pointed by a configuration of our own at a missing
// card (audio stays off, silently) or at a file (what the output thread wrote).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/music.h"
#include "audio/sound_cache.h"
#include "audio_fixture.h"

class AlsaOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        Math_initTables();
        char tmpl[] = "/tmp/stonewick-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        oldConfig = getenv("ALSA_CONFIG_PATH") ? getenv("ALSA_CONFIG_PATH") : "";
    }

    void TearDown() override
    {
        Sound_shutdown();
        if (oldConfig.empty()) unsetenv("ALSA_CONFIG_PATH");
        else setenv("ALSA_CONFIG_PATH", oldConfig.c_str(), 1);
        std::filesystem::remove_all(dir);
    }

    // The library reads only this file: "default" is whatever it says.
    void useConfig(const std::string& text)
    {
        std::string path = dir + "/asound.conf";
        std::ofstream(path) << text;
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }

    std::string dir;
    std::string oldConfig;
};

TEST_F(AlsaOutput, WithoutADeviceAudioStaysOffAndNothingIsPrinted)
{
    // A card that is not there: the library would say so on standard error.
    useConfig("pcm.!default { type hw card \"nosuchcard\" }\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Sound_init(true, true);
    bool running = soundMixer.running.load();
    Entity player{};
    Sound_setListener(&player);
    Sound_playAt("step.grass", 0, 0, 0, 1, 1);
    Sound_playAtEntity("step.grass", &player, 1, 1);
    soundMixer.nextMusicTime = 0;
    Music_tick();
    Sound_shutdown();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(running);
    EXPECT_EQ(soundCache.decodes, 0);   // no sound file is even opened
    EXPECT_FALSE(Music_busy());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(AlsaOutput, TheOutputThreadWritesTheMixedStream)
{
    std::string capture = dir + "/out.raw";
    useConfig("pcm.!default {\n type file\n slave.pcm { type null }\n file \"" + capture +
              "\"\n format \"raw\"\n}\n");
    Sound_init(true, true);
    ASSERT_TRUE(soundMixer.running.load()) << "the file device did not open";
    EXPECT_GT(AudioOutput_periodFrames(), 0);
    Entity player{};
    Sound_setListener(&player);
    // A committed step sound at the listener, volume and pitch 1: heard as decoded.
    // The null device behind the file takes blocks as fast as they come, so the
    // voice may be done before we look: what it played is the one cached sound.
    Sound_playAt("step.grass", 0, 0, 0, 1, 1);
    ASSERT_EQ(soundCache.count, 1);
    const SoundCacheEntry& sound = soundCache.entries[0];
    std::vector<int16_t> played(sound.samples, sound.samples + sound.frames);
    bool done = false;
    for (int i = 0; i < 500 && !done; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> hold(soundMixer.lock);
        done = !soundMixer.voices[0].active;
    }
    ASSERT_TRUE(done);
    Sound_shutdown();

    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(bytes.size() / 2);
    memcpy(out.data(), bytes.data(), out.size() * 2);
    size_t frames = out.size() / 2;
    // The sound starts at the first block that was mixed after the call.
    size_t start = 0;
    while (start < frames && out[start * 2] == 0 && out[start * 2 + 1] == 0) start++;
    ASSERT_LT(start, frames) << "only silence was written";
    start -= start % SOUND_BLOCK_FRAMES;
    ASSERT_LE(start + played.size(), frames);
    for (size_t i = 0; i < played.size(); i++) {
        int16_t expected = (int16_t)std::clamp<int>(played[i], -32000, 32000);
        ASSERT_EQ(out[(start + i) * 2], expected) << "frame " << i;
        ASSERT_EQ(out[(start + i) * 2 + 1], expected) << "frame " << i;
    }
}
