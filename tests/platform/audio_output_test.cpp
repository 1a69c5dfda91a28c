// The sound card output on a device that writes what it plays to a file: each
// fill gets the next stretch of the stream, and the stream reaches the device
// whole and in the order it was filled. On Linux the test points ALSA's
// "default" at such a device; under Wine scripts/test-windows does, through
// Wine's ALSA driver, and names the file in STONEWICK_AUDIO_CAPTURE.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "support/process.h"

namespace {

std::atomic<int64_t> framesFilled{0};
std::atomic<int> failures{0};

// Frame n of the stream: left n + 1 (never silence), right its negative, both wrapping.
int16_t sampleOf(int64_t n)
{
    return (int16_t)(n % 30000 + 1);
}

void fill(int16_t* out, int32_t frames)
{
    int64_t n = framesFilled.load();
    for (int32_t i = 0; i < frames; i++, n++) {
        out[i * 2] = sampleOf(n);
        out[i * 2 + 1] = (int16_t)-sampleOf(n);
    }
    framesFilled.store(n);
}

void failed()
{
    failures++;
}

}  // namespace

TEST(AudioOutput, RefillsInOrder)
{
    std::string capture;
#ifdef _WIN32
    if (const char* c = getenv("STONEWICK_AUDIO_CAPTURE")) capture = c;
    if (capture.empty()) GTEST_SKIP() << "no capturing sound device configured for Wine";
#else
    std::string dir = Test_tempDir("audio-order");
    capture = dir + "/out.raw";
    std::string config = dir + "/asound.conf";
    std::ofstream(config) << "pcm.!default {\n type file\n slave.pcm { type null }\n file \"" << capture
                          << "\"\n format \"raw\"\n}\n";
    const char* old = getenv("ALSA_CONFIG_PATH");
    std::string saved = old ? old : "";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
#endif
    framesFilled = 0;
    ASSERT_TRUE(AudioOutput_open(fill, failed)) << "the capturing device did not open";
    EXPECT_GT(AudioOutput_periodFrames(), 0);
    // A quarter of a second of stream, or give up after ten seconds.
    int64_t until = Clock_millis() + 10000;
    while (framesFilled.load() < AUDIO_OUTPUT_RATE / 4 && Clock_millis() < until) Platform_sleepMillis(5);
    AudioOutput_close();
#ifndef _WIN32
    if (saved.empty()) unsetenv("ALSA_CONFIG_PATH");
    else setenv("ALSA_CONFIG_PATH", saved.c_str(), 1);
#endif
    EXPECT_EQ(failures.load(), 0);
    ASSERT_GE(framesFilled.load(), AUDIO_OUTPUT_RATE / 4);

    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(bytes.size() / 2);
    if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * 2);
    size_t frames = out.size() / 2;
    // Silence may come first (a device that starts before the first buffer); then
    // the stream from its first frame on, every frame in order.
    size_t start = 0;
    while (start < frames && out[start * 2] == 0) start++;
    ASSERT_LT(start, frames) << "only silence reached the device";
    size_t inOrder = 0;
    while (start + inOrder < frames && out[(start + inOrder) * 2] == sampleOf((int64_t)inOrder) &&
           out[(start + inOrder) * 2 + 1] == -sampleOf((int64_t)inOrder))
        inOrder++;
    EXPECT_GE(inOrder, (size_t)(4 * 1024)) << "the stream broke off after " << inOrder << " frames";
    // Whatever follows the stream is silence the device added after the close.
    for (size_t i = start + inOrder; i < frames; i++) ASSERT_EQ(out[i * 2], 0) << "frame " << i - start;
}
