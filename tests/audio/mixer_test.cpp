// The mixer on captured output: panning, distance, ramps, resampling, the
// voice limit, clipping, followed sources, the switches and fill sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "audio_fixture.h"

namespace {

// Plays constant or ramp samples through the mixer, pulls the mixed stereo frames with Audio_pull
// and compares them with values worked out by hand. With a constant input an output sample is
// simply input times gain, so an error in pan, distance or ramping shows up directly. The tests
// also read soundMixer, whose slots carry state from one pull to the next: a changed gain is
// spread over a block, and an ended voice keeps its slot until the next block is mixed. That is
// why many tests pull an extra block before they check again or start another sound.
const int32_t BLOCK = SOUND_BLOCK_FRAMES;

std::vector<int16_t> constant(size_t frames, int16_t value)
{
    return std::vector<int16_t>(frames, value);
}

// Voices are mono, one int16_t a frame, so the vector's size is the frame count; the output has
// two values a frame.
bool start(const std::vector<int16_t>& s, float rate, float volume, float pitch, Entity* source, float x, float y,
           float z)
{
    return Sound_startVoice(s.data(), s.size(), rate, volume, pitch, source, x, y, z);
}

int16_t left(const std::vector<int16_t>& out, size_t frame)
{
    // The output is interleaved: frame 3 has its left value at index 6 and its right one at index
    // 7.
    return out[frame * 2];
}

int16_t right(const std::vector<int16_t>& out, size_t frame)
{
    return out[frame * 2 + 1];
}

// Music is interleaved stereo, hence two values a frame. No test frees the buffer:
// Sound_startMusic takes it over, even when it drops the track.
int16_t* mallocStereo(size_t frames, int16_t value)
{
    int16_t* s = (int16_t*)malloc(frames * 2 * sizeof(int16_t));
    for (size_t i = 0; i < frames * 2; i++) s[i] = value;
    return s;
}

}  // namespace

using Mixer = HeadlessAudio;

TEST_F(Mixer, AVoiceAtTheListenerIsCentredAtFullGain)
{
    std::vector<int16_t> s = constant(BLOCK, 10000);
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
    std::vector<int16_t> out = Audio_pull(BLOCK);
    for (int32_t i = 0; i < BLOCK; i += 97) {
        EXPECT_EQ(left(out, (size_t)i), 10000);
        EXPECT_EQ(right(out, (size_t)i), 10000);
    }
}

TEST_F(Mixer, PanFollowsTheDirectionFromTheListenersFacing)
{
    // Four blocks away: gain 1 - 4/32 = 0.875, fully panned beyond two blocks.
    struct Case {
        float yaw, dx, dz;
        int16_t left, right;
    } cases[] = {
        {0, 4, 0, 0, 8750},      // facing -z: +x is to the right
        {0, -4, 0, 8750, 0},
        {0, 0, -4, 8750, 8750},  // straight ahead
        {90, 0, 4, 0, 8750},     // facing +x: +z is to the right
        {90, 0, -4, 8750, 0},
        {180, 4, 0, 8750, 0},    // turned round: +x is to the left
    };
    std::vector<int16_t> s = constant(BLOCK, 10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " dx " << c.dx << " dz " << c.dz);
        listener.yRot = c.yaw;
        // Must come before the pull, so that the block is mixed with this case's yaw.
        Sound_setListener(&listener);
        ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, c.dx, 0, c.dz));
        std::vector<int16_t> out = Audio_pull(BLOCK);
        EXPECT_NEAR(left(out, 100), c.left, 1);
        EXPECT_NEAR(right(out, 100), c.right, 1);
        // The sound is exactly one block long, so the pull above used it up and this one frees its
        // slot. Each case is then heard alone instead of summed with the one before.
        Audio_pull(BLOCK);    // the voice ends
    }
}

TEST_F(Mixer, NearbySourcesArePannedLessThanFarOnes)
{
    std::vector<int16_t> s = constant(BLOCK, 10000);
    // One block to the right: pan 0.5 (gain 31/32).
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 1, 0, 0));
    std::vector<int16_t> out = Audio_pull(BLOCK);
    // The near side keeps the whole distance gain, 10000 * 31/32 = 9687.5, and the far side is
    // scaled by 1 - 0.5 to 4843.75; both lose their fraction.
    EXPECT_NEAR(right(out, 10), 9687, 1);
    EXPECT_NEAR(left(out, 10), 4843, 1);
}

TEST_F(Mixer, GainFallsWithDistanceAndIsSilentFromThirtyTwoBlocks)
{
    // Straight above the listener: no pan, only the distance.
    struct Case {
        float height;
        // The gain is 1 - height/32, truncated after the product: at height 31, 10000/32 = 312.5
        // gives 312.
        int16_t expected;
    } cases[] = {{0, 10000}, {8, 7500}, {16, 5000}, {24, 2500}, {31, 312}, {32, 0}, {48, 0}};
    // Two blocks long, so the voice is still playing after the first pull and its active flag can
    // be checked even where it is silent.
    std::vector<int16_t> s = constant(BLOCK * 2, 10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, c.height, 0));
        std::vector<int16_t> out = Audio_pull(BLOCK);
        EXPECT_EQ(left(out, 5), c.expected);
        EXPECT_EQ(right(out, 5), c.expected);
        // Silent or not, the voice plays its samples out.
        EXPECT_TRUE(soundMixer.voices[0].active);
        // The first of these two blocks plays the rest of the samples, the second frees the voice.
        Audio_pull(BLOCK * 2);
        EXPECT_FALSE(soundMixer.voices[0].active);
    }
}

TEST_F(Mixer, AMovingSourceIsRampedAcrossTheBlockWithoutAStep)
{
    Entity source{};
    std::vector<int16_t> s = constant(BLOCK * 3, 10000);
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, &source, 0, 0, 0));
    std::vector<int16_t> first = Audio_pull(BLOCK);
    // The source rises 16 blocks above the listener: half the gain.
    source.y = 16;
    Sound_setListener(&listener);
    std::vector<int16_t> second = Audio_pull(BLOCK);
    std::vector<int16_t> third = Audio_pull(BLOCK);

    EXPECT_EQ(left(first, BLOCK - 1), 10000);
    EXPECT_EQ(left(second, 0), 10000);
    // The gain goes from 1.0 to 0.5 over this block, so frame i is 10000 - 5000 * i / BLOCK. Frame
    // 0 still has the old gain, the middle has 7500, and the last frame is one step short of the
    // target, at 5001. The next block starts at exactly 5000.
    EXPECT_EQ(left(second, BLOCK / 2), 7500);
    EXPECT_EQ(left(second, BLOCK - 1), 5001);
    EXPECT_EQ(left(third, 0), 5000);
    EXPECT_EQ(left(third, BLOCK - 1), 5000);
    int largestStep = 0;
    for (int32_t i = 1; i < BLOCK; i++) {
        largestStep = std::max(largestStep, std::abs(left(second, (size_t)i) - left(second, (size_t)i - 1)));
        EXPECT_EQ(left(second, (size_t)i), right(second, (size_t)i));
    }
    EXPECT_LE(largestStep, 2);
    EXPECT_LE(std::abs(left(third, 0) - left(second, BLOCK - 1)), 2);
}

// The step is rate / 44100 * pitch samples per output frame. At step 0.5, frame 37 reads position
// 18.5, halfway between 180 and 190, and gives 185. A sound yields 1000 / step frames, rounded up:
// 1000 / 0.75 = 1333.3 gives 1334.
TEST_F(Mixer, ResamplesLinearlyByRateAndPitch)
{
    // A rising ramp 0, 10, 20 ... 9990: output i is 10 * (i * step), truncated;
    // the last sample fades toward zero.
    std::vector<int16_t> ramp(1000);
    for (size_t k = 0; k < ramp.size(); k++) ramp[k] = (int16_t)(10 * k);
    struct Case {
        float rate, pitch;
        double step;
        int32_t produced;     // values made before the sound ends
    } cases[] = {
        {22050, 1.0f, 0.5, 2000},
        {44100, 2.0f, 2.0, 500},
        {44100, 0.75f, 0.75, 1334},
        {22050, 1.5f, 0.75, 1334},
        {44100, 1.0f, 1.0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " pitch " << c.pitch);
        ASSERT_TRUE(start(ramp, c.rate, 1.0f, c.pitch, nullptr, 0, 0, 0));
        std::vector<int16_t> out = Audio_pull(BLOCK);
        for (int32_t i = 0; i + 1 < c.produced; i += 37) {
            double position = (double)i * c.step;
            // From sample 999 on there is no next sample to blend with, so the ramp formula no
            // longer holds; the last frame is checked separately below.
            if (position >= 999.0) break;
            EXPECT_EQ(left(out, (size_t)i), (int16_t)(10.0 * position)) << "frame " << i;
        }
        int32_t last = c.produced - 1;
        double lastPosition = (double)last * c.step;
        double k = (double)(int)lastPosition;
        // The missing next sample counts as zero. At step 0.75 the last frame, 1333, is at
        // position 999.75, so a quarter of 9990 is left: 2497.
        EXPECT_EQ(left(out, (size_t)last), (int16_t)(10.0 * k * (1.0 - (lastPosition - k))));
        EXPECT_EQ(left(out, (size_t)c.produced), 0);
        // Ended inside the block: the voice is freed at the next one.
        EXPECT_TRUE(soundMixer.voices[0].active);
        Audio_pull(BLOCK);
        EXPECT_FALSE(soundMixer.voices[0].active);
    }
}

TEST_F(Mixer, AThirtyThirdSoundIsDroppedUntilAVoiceIsFree)
{
    std::vector<int16_t> s = constant(10, 100);
    for (int i = 0; i < SOUND_VOICE_COUNT; i++) ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
    EXPECT_FALSE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
    // The ten samples run out early in this block, yet all slots stay taken until the next one.
    Audio_pull(BLOCK);
    EXPECT_FALSE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));   // ended, but not yet freed
    Audio_pull(BLOCK);
    EXPECT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
}

TEST_F(Mixer, SumsAreClampedToPlusOrMinus32000)
{
    // Two equal voices add up to 40000, then -40000, then 65534, each beyond the limit on its
    // side.
    std::vector<int16_t> s(200, 20000);
    for (size_t i = 100; i < 150; i++) s[i] = -20000;
    for (size_t i = 150; i < 200; i++) s[i] = 32767;
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
    std::vector<int16_t> out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 50), 32000);
    EXPECT_EQ(right(out, 120), -32000);
    EXPECT_EQ(left(out, 160), 32000);
}

TEST_F(Mixer, GainsOutsideTheRangeAreClampedAndNotANumberIsSilence)
{
    // Volume 8 would overflow the 16.16 products; it plays at full gain.
    std::vector<int16_t> s = constant(BLOCK, -32768);
    // Full gain is 65536 in 16.16, and -32768 * 65536 = -2^31 still fits an int32_t; at gain 8 the
    // product would be -2^34. The output is -32000 rather than -32768 because the limit on the sum
    // applies afterwards.
    ASSERT_TRUE(start(s, 44100, 8.0f, 1.0f, nullptr, 0, 0, 0));
    std::vector<int16_t> out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 10), -32000);
    Audio_pull(BLOCK);

    // A source at a position that is not a number is silent, not undefined.
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, NAN, 0, NAN));
    out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 10), 0);
    EXPECT_EQ(right(out, 10), 0);
    Audio_pull(BLOCK);
    ASSERT_TRUE(start(s, 44100, NAN, 1.0f, nullptr, 0, 0, 0));
    out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 10), 0);

    // A pitch that would never advance (or run backwards) plays nothing.
    EXPECT_FALSE(start(s, 44100, 1.0f, 0.0f, nullptr, 0, 0, 0));
    EXPECT_FALSE(start(s, 44100, 1.0f, -1.0f, nullptr, 0, 0, 0));
    EXPECT_FALSE(start(s, 44100, 1.0f, NAN, nullptr, 0, 0, 0));
}

TEST_F(Mixer, ALongSoundAtASmallStepKeepsAdvancing)
{
    // Past 2^24 samples a float position no longer moves by steps below 2.
    const size_t far = (size_t)1 << 24;
    std::vector<int16_t> s = constant(far + BLOCK * 2, 1000);
    ASSERT_TRUE(start(s, 22050, 1.0f, 1.0f, nullptr, 0, 0, 0));
    {
        std::lock_guard<std::mutex> hold(soundMixer.lock);
        // Positions are 32.32 fixed point, with the whole sample index in the upper half. The cast
        // comes before the shift so that no bits are lost, and the lock is held because the mixer
        // uses the same field.
        soundMixer.voices[0].position = (uint64_t)(far + 10) << 32;
    }
    std::vector<int16_t> out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, BLOCK - 1), 1000);
    // Half a sample a frame is 1 << 31, so a block adds BLOCK << 31 exactly, with no rounding.
    EXPECT_EQ(soundMixer.voices[0].position, ((uint64_t)(far + 10) << 32) + ((uint64_t)BLOCK << 31));
}

TEST_F(Mixer, MovedSourcesCarryTheirVoicesAndDetachedOnesStay)
{
    Entity a{}, b{};
    a.x = 10;
    b.x = -10;
    std::vector<int16_t> s = constant(BLOCK * 4, 1000);
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, &a, a.x, a.y, a.z));
    Sound_moveSource(&a, &b);
    Sound_setListener(&listener);
    EXPECT_EQ(soundMixer.voices[0].source, &b);
    EXPECT_FLOAT_EQ(soundMixer.voices[0].x, -10.0f);
    // Heard on the left once the ramp is done.
    Audio_pull(BLOCK);
    std::vector<int16_t> out = Audio_pull(BLOCK);
    EXPECT_GT(left(out, 10), 0);
    EXPECT_EQ(right(out, 10), 0);

    // A null target detaches the voice: it stays at -10, the last position it was given, though b
    // moves on to 5.
    Sound_moveSource(&b, nullptr);
    b.x = 5;
    Sound_setListener(&listener);
    EXPECT_FLOAT_EQ(soundMixer.voices[0].x, -10.0f);

    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, &a, a.x, a.y, a.z));
    Sound_detachSources();
    a.x = 3;
    Sound_setListener(&listener);
    // The first voice is four blocks long and still holds slot 0, so this one is in slot 1.
    EXPECT_EQ(soundMixer.voices[1].source, nullptr);
    EXPECT_FLOAT_EQ(soundMixer.voices[1].x, 10.0f);
}

TEST_F(Mixer, MusicOffStopsATrackForGoodWithinOneBlock)
{
    // Five blocks long, so the silence checked below cannot come from the track reaching its end.
    Sound_startMusic(mallocStereo(BLOCK * 5, 1000), BLOCK * 5);
    std::vector<int16_t> out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 0), 1000);
    EXPECT_EQ(right(out, BLOCK - 1), 1000);
    Sound_setOptions(false, true);
    out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 0), 0);
    EXPECT_FALSE(soundMixer.music[0].active);
    Sound_setOptions(true, true);
    out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 0), 0);
}

TEST_F(Mixer, MusicEndsAtItsLastFrameAndAFifthTrackIsDropped)
{
    for (int i = 0; i < SOUND_MUSIC_COUNT; i++) Sound_startMusic(mallocStereo(100, 100), 100);
    Sound_startMusic(mallocStereo(100, 100), 100);   // freed at once (the sanitizer sees no leak)
    std::vector<int16_t> out = Audio_pull(BLOCK);
    // Four tracks of 100 add up to 400; a fifth one let in would make it 500.
    EXPECT_EQ(left(out, 99), 400);
    EXPECT_EQ(left(out, 100), 0);
    // Unlike a voice, a track is inactive as soon as the block in which it ends has been mixed.
    for (const MusicStream& m : soundMixer.music) EXPECT_FALSE(m.active);
}

TEST_F(Mixer, BothSwitchesOffGiveSilenceWhileVoicesAdvance)
{
    std::vector<int16_t> s = constant(BLOCK * 3, 5000);
    ASSERT_TRUE(start(s, 44100, 1.0f, 1.0f, nullptr, 0, 0, 0));
    Sound_setOptions(false, false);
    std::vector<int16_t> out = Audio_pull(BLOCK);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(soundMixer.voices[0].position, (uint64_t)BLOCK << 32);
    // Sound off alone still lets music and playing voices through.
    Sound_setOptions(true, false);
    out = Audio_pull(BLOCK);
    EXPECT_EQ(left(out, 0), 5000);
}

TEST_F(Mixer, FillsOfAnySizeGiveTheSameStream)
{
    std::vector<int16_t> ramp(BLOCK * 3);
    // Neighbouring samples differ, so a skipped or repeated frame at a fill boundary would change
    // the output.
    for (size_t k = 0; k < ramp.size(); k++) ramp[k] = (int16_t)((k * 7) % 20000 - 10000);
    Entity source{};
    // Both runs start from the same state. The voice steps 0.65 samples a frame and so outlasts
    // the three blocks, while the music ends 17 frames into the third. A failed ASSERT_TRUE in
    // here leaves only the lambda, not the test.
    auto setUp = [&]() {
        source = Entity{};
        source.x = 3;
        ASSERT_TRUE(start(ramp, 22050, 0.8f, 1.3f, &source, source.x, 0, 0));
        Sound_startMusic(mallocStereo(BLOCK * 2 + 17, 300), BLOCK * 2 + 17);
    };
    const int32_t total = BLOCK * 3;
    setUp();
    std::vector<int16_t> whole;
    for (int32_t done = 0; done < total; done += BLOCK) {
        std::vector<int16_t> part = Audio_pull(BLOCK);
        whole.insert(whole.end(), part.begin(), part.end());
        source.x -= 1.5f;    // moves between blocks
        Sound_setListener(&listener);
    }

    // Restarting the mixer drops the first run's voice and leftover position, so the second run
    // begins at a block boundary too. The listener is set again after the restart.
    Sound_shutdown();
    Sound_init(true, true);
    Sound_setListener(&listener);
    setUp();
    std::vector<int16_t> pieces;
    const int32_t sizes[] = {1, 1023, 1024, 7, 1, 2000, 353, 1024, 5000, 1, 4410};
    int32_t done = 0, nextMove = BLOCK;
    for (int32_t i = 0; done < total; i++) {
        int32_t n = std::min(sizes[i % 11], total - done);
        // Move only where the one-block pulls did, so both runs see the same listener.
        n = std::min(n, nextMove - done);
        std::vector<int16_t> part = Audio_pull(n);
        pieces.insert(pieces.end(), part.begin(), part.end());
        done += n;
        if (done == nextMove) {
            source.x -= 1.5f;
            Sound_setListener(&listener);
            nextMove += BLOCK;
        }
    }
    ASSERT_EQ(pieces.size(), whole.size());
    EXPECT_TRUE(pieces == whole);
}
