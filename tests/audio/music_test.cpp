// Music: when it is asked for, the piece the audio random picks, its turn into
// 44100 Hz stereo on the loader thread, and a shutdown in the middle of a decode.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "base/random.h"
#include "audio/music.h"
#include "audio/vorbis_decode.h"
#include "audio_fixture.h"
#include "ogg_fixture.h"
#include "platform/clock.h"

namespace {

// Waits (at most ten seconds) for the loader to finish the request.
bool waitWhileBusy()
{
    for (int i = 0; i < 1000 && Music_busy(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Music_busy();
}

void makeDue()
{
    soundMixer.nextMusicTime = Clock_millis() - 1;
}

// A seed whose first draw of nextInt(3) is `n`.
int64_t seedPicking(int32_t n)
{
    for (int64_t seed = 1;; seed++) {
        Random r;
        Random_setSeed(&r, seed);
        if (Random_nextInt(&r, 3) == n) return seed;
    }
}

double channelRms(const std::vector<int16_t>& out, int channel, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++) sum += (double)out[i * 2 + (size_t)channel] * out[i * 2 + (size_t)channel];
    return std::sqrt(sum / (double)(to - from)) / 32768.0;
}

}  // namespace

class Music : public HeadlessAudio {
protected:
    void SetUp() override
    {
        HeadlessAudio::SetUp();
        enterScratchDir();
    }
};

TEST_F(Music, DueAMinuteAfterStartThenEveryFiveToTwentyMinutes)
{
    int64_t before = Clock_millis();
    Sound_shutdown();
    Sound_init(true, true);
    int64_t after = Clock_millis();
    EXPECT_GE(soundMixer.nextMusicTime, before + 60000);
    EXPECT_LE(soundMixer.nextMusicTime, after + 60000);

    // Not yet due: nothing is asked for.
    int64_t due = soundMixer.nextMusicTime;
    Music_tick();
    EXPECT_EQ(soundMixer.nextMusicTime, due);
    EXPECT_FALSE(Music_busy());

    // Due (the pieces are missing: each request fails and the next is still set).
    int64_t earliest = INT64_MAX, latest = 0;
    for (int i = 0; i < 50; i++) {
        makeDue();
        int64_t now = Clock_millis();
        Music_tick();
        int64_t wait = soundMixer.nextMusicTime - now;
        earliest = std::min(earliest, wait);
        latest = std::max(latest, wait);
        ASSERT_TRUE(waitWhileBusy());
    }
    EXPECT_GE(earliest, 300000);
    EXPECT_LE(latest, 1200000 + 50);
    for (const MusicStream& s : soundMixer.music) EXPECT_FALSE(s.active);
}

TEST_F(Music, TheAudioRandomPicksThePieceWhichPlaysAsStereoAt44100)
{
    // calm1 stereo, calm2 mono at 22050 Hz, calm3 six channels: all become
    // 44100 Hz stereo, the mono and six-channel ones equal on both sides.
    ASSERT_TRUE(OggFixture_write("resources/music/calm1.ogg", OggFixture_tone(8820, 44100, 220.0, {0.5f, 0.25f}), 2,
                                 44100));
    ASSERT_TRUE(OggFixture_write("resources/music/calm2.ogg", OggFixture_tone(4410, 22050, 220.0, {0.5f}), 1, 22050));
    ASSERT_TRUE(OggFixture_write("resources/music/calm3.ogg",
                                 OggFixture_tone(13230, 44100, 220.0, {0.6f, 0, 0, 0, 0, 0}), 6, 44100));
    struct Case {
        int32_t pick;
        size_t frames;
        double leftRms, rightRms;
    } cases[] = {
        {0, 8820, 0.5 / std::sqrt(2.0), 0.25 / std::sqrt(2.0)},
        {1, 8820, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0)},
        {2, 13230, 0.1 / std::sqrt(2.0), 0.1 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "calm" << c.pick + 1);
        Random_setSeed(&soundMixer.random, seedPicking(c.pick));
        makeDue();
        Music_tick();
        ASSERT_TRUE(waitWhileBusy());
        ASSERT_TRUE(soundMixer.music[0].active);
        EXPECT_EQ(soundMixer.music[0].frames, c.frames);
        std::vector<int16_t> out = Audio_pull((int32_t)c.frames);
        EXPECT_NEAR(channelRms(out, 0, 1000, c.frames - 1000), c.leftRms, c.leftRms * 0.15);
        EXPECT_NEAR(channelRms(out, 1, 1000, c.frames - 1000), c.rightRms, c.rightRms * 0.15);
        if (c.pick > 0) {
            for (size_t i = 0; i < c.frames; i += 13) ASSERT_EQ(out[i * 2], out[i * 2 + 1]) << "frame " << i;
        }
        Audio_pull(SOUND_BLOCK_FRAMES * 2);
        ASSERT_FALSE(soundMixer.music[0].active);
    }
}

TEST_F(Music, ADecodeAskedToStopGivesNothingAndALongChainDecodesWhole)
{
    ASSERT_TRUE(OggFixture_write("long.ogg", OggFixture_tone(44100, 44100, 220.0, {0.3f}), 1, 44100, 120));
    std::atomic<bool> stop{true};
    DecodedSound d;
    EXPECT_FALSE(Vorbis_decodeFile("long.ogg", DecodeLimits{64 << 20, 1 << 28}, DECODE_MONO_OR_STEREO, &stop, &d));
    EXPECT_EQ(d.samples, nullptr);
    stop = false;
    ASSERT_TRUE(Vorbis_decodeFile("long.ogg", DecodeLimits{64 << 20, 1 << 28}, DECODE_MONO_OR_STEREO, &stop, &d));
    EXPECT_EQ(d.frames, 120u * 44100u);
    DecodedSound_free(&d);
}

TEST_F(Music, ShutdownInTheMiddleOfADecodeEndsPromptlyAndCleanly)
{
    // Ten minutes of music (a chain of one-second parts) as every piece.
    ASSERT_TRUE(OggFixture_write("resources/music/calm1.ogg", OggFixture_tone(44100, 44100, 220.0, {0.3f}), 1,
                                 44100, 600));
    std::filesystem::copy_file("resources/music/calm1.ogg", "resources/music/calm2.ogg");
    std::filesystem::copy_file("resources/music/calm1.ogg", "resources/music/calm3.ogg");

    // How long the whole piece takes to decode on this machine, as it is now.
    auto t0 = std::chrono::steady_clock::now();
    DecodedSound d;
    ASSERT_TRUE(Vorbis_decodeFile("resources/music/calm1.ogg", DecodeLimits{64 << 20, 1 << 28}, DECODE_MONO_OR_STEREO,
                                  nullptr, &d));
    auto whole = std::chrono::steady_clock::now() - t0;
    DecodedSound_free(&d);

    makeDue();
    Music_tick();
    ASSERT_TRUE(Music_busy());
    std::this_thread::sleep_for(whole / 10);
    ASSERT_TRUE(Music_busy());   // still decoding
    auto t1 = std::chrono::steady_clock::now();
    Sound_shutdown();
    auto stopping = std::chrono::steady_clock::now() - t1;
    EXPECT_LT(stopping, whole / 3) << "whole decode "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count() << " ms";
    for (const MusicStream& s : soundMixer.music) EXPECT_FALSE(s.active);
    EXPECT_FALSE(Music_busy());
}
