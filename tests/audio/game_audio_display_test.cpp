// The real game without a sound device (it starts, draws and ends as always,
// and says nothing about audio) and with ALSA's file device on a pipe (its
// output thread writes the stream until the game ends).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11_window.h"
#include "support/process.h"

namespace {

// Mesa's unloaded driver leaves allocations LeakSanitizer cannot attribute.
const char* const kGameAsan = "ASAN_OPTIONS=detect_leaks=0";

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return s;
}

void expectNothingAboutAudio(const std::string& text)
{
    std::string t = lower(text);
    for (const char* word : {"alsa", "audio", "sound", "pcm", "vorbis"})
        EXPECT_EQ(t.find(word), std::string::npos) << "mentions " << word << ":\n" << text;
}

}  // namespace

TEST(GameAudio, WithoutASoundDeviceTheGameRunsAndEndsSilently)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    std::string dir = Test_gameDir("audio-nodevice");
    // A sound card that is not there, whatever this machine has: the library
    // would report it on standard error if it were let.
    std::string config = dir + "/asound.conf";
    std::ofstream(config) << "pcm.!default { type hw card \"nosuchcard\" }\n";
    ChildProcess p =
        Process_start(Test_binPath("stonewick"), {}, {kGameAsan, "ALSA_CONFIG_PATH=" + config}, dir);
    X11WindowInfo window = X11_findWindow("Stonewick", 20000, p.pid);
    ASSERT_NE(window.id, 0u) << "no game window appeared";
    sleep(1);   // a few frames and ticks with audio off
    ASSERT_TRUE(X11_requestClose(window.id));
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 60000, &out, &err), 0) << err;
    expectNothingAboutAudio(out);
    expectNothingAboutAudio(err);
}

TEST(GameAudio, WithAFileDeviceTheOutputThreadWritesUntilTheGameEnds)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display; run scripts/test";
    std::string dir = Test_gameDir("audio-file");
    // The file device writes into a pipe this test drains a few times faster
    // than real time: its null slave would otherwise take data without end.
    std::string fifo = dir + "/out.pcm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string config = dir + "/asound.conf";
    std::ofstream(config) << "pcm.!default {\n type file\n slave.pcm { type null }\n file \"" << fifo
                          << "\"\n format \"raw\"\n}\n";
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    std::atomic<bool> gameEnded{false};
    size_t total = 0;
    std::vector<int16_t> kept;   // the first second or so
    std::thread drain([&]() {
        std::vector<char> buf(65536);
        bool writerSeen = false;
        for (;;) {
            pollfd pfd{fd, POLLIN, 0};
            poll(&pfd, 1, 100);
            ssize_t n = read(fd, buf.data(), buf.size());
            if (n > 0) {
                writerSeen = true;
                if (kept.size() < 200000) {
                    size_t at = kept.size();
                    kept.resize(at + (size_t)n / 2);
                    memcpy(kept.data() + at, buf.data(), (size_t)n / 2 * 2);
                }
                total += (size_t)n;
                usleep(20000);
            } else if ((n == 0 && writerSeen) || gameEnded.load()) {
                break;   // the game closed its end
            }
        }
    });
    ChildProcess p =
        Process_start(Test_binPath("stonewick"), {}, {kGameAsan, "ALSA_CONFIG_PATH=" + config}, dir);
    X11WindowInfo window = X11_findWindow("Stonewick", 20000, p.pid);
    bool opened = window.id != 0;
    if (opened) {
        sleep(1);
        EXPECT_TRUE(X11_requestClose(window.id));
    } else {
        Process_signal(p, SIGTERM);
    }
    std::string out, err;
    int code = Process_wait(p, 60000, &out, &err);
    gameEnded = true;
    drain.join();
    close(fd);
    ASSERT_TRUE(opened) << "no game window appeared";
    EXPECT_EQ(code, 0) << err;
    expectNothingAboutAudio(err);
    // Whole stereo 16-bit frames, within the mixer's limits (silence: nothing plays yet).
    EXPECT_GT(total, (size_t)44100 * 4);
    EXPECT_EQ(total % 4, 0u);
    for (int16_t v : kept) ASSERT_LE(std::abs((int)v), 32000);
}
