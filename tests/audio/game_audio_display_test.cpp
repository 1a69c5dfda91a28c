// The real game without a sound device (it starts, draws and ends as always,
// and says nothing about audio) and with ALSA's file device on a pipe (its
// output thread writes the stream until the game ends, with the sounds of a
// block broken and of footsteps in it).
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

#include "platform/clock.h"
#include "screenshot/x11_window.h"
#include "support/game_window.h"
#include "support/process.h"
#include "support/xdo.h"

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

// Breaks the grass under the player's feet (looking straight down, the left
// button held until its dirt is in the first slot), then jumps out of the
// hole and walks on for 20 ticks at the least: a block-break sound and
// footsteps. False, with what did not show, when the picture never answered.
bool breakABlockAndWalk(unsigned long window, std::string* trouble)
{
    Xdo_focus(window);
    Xdo("click 1");  // the probe starts with the pointer free: this captures it
    // A turn the game sees before it has taken the pointer is lost, and the
    // probe may set its view again while its chunks are built: the look goes
    // again until the view is down, and the dig again if the view came up.
    X11Capture cap;
    bool dug = false;
    for (int attempt = 0; attempt < 10 && !dug; attempt++) {
        if (!GameWindow_lookingDown(cap)) Xdo_look(0, 1400);
        if (!GameWindow_waitFor(window, GameWindow_lookingDown, 5000, &cap)) continue;
        Xdo("mousedown 1");
        GameWindow_waitFor(
            window, [](const X11Capture& k) { return GameWindow_slotFilled(k, 0) || !GameWindow_lookingDown(k); },
            60000, &cap);
        Xdo("mouseup 1");
        dug = GameWindow_slotFilled(cap, 0);
    }
    if (!dug) {
        std::string shot = Test_tempDir("audio-dig") + "/not-dug.png";
        X11_writePng(cap, shot);
        return *trouble = "no dug block came into the first slot; capture in " + shot, false;
    }
    Xdo("keydown space");
    Xdo("keydown w");
    bool walked = GameWindow_ticksPass(window, 20);
    Xdo("keyup w");
    Xdo("keyup space");
    if (!walked) return *trouble = "the hotbar did not answer its keys", false;
    return true;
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
    // Drawn with the HUD, frames and ticks ran with audio off.
    X11Capture cap;
    EXPECT_TRUE(GameWindow_waitFor(window.id, GameWindow_hudDrawn, 120000, &cap)) << "the game was never drawn";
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
    std::atomic<size_t> total{0};  // bytes
    std::atomic<size_t> loud{0};   // samples past a whisper
    int peak = 0;
    std::thread drain([&]() {
        std::vector<char> buf(65536);
        bool writerSeen = false;
        for (;;) {
            pollfd pfd{fd, POLLIN, 0};
            poll(&pfd, 1, 100);
            ssize_t n = read(fd, buf.data(), buf.size());
            if (n > 0) {
                writerSeen = true;
                size_t louder = 0;
                for (ssize_t i = 0; i + 1 < n; i += 2) {
                    int16_t v;
                    memcpy(&v, &buf[(size_t)i], 2);
                    int a = std::abs((int)v);
                    peak = std::max(peak, a);
                    louder += a > 64;
                }
                loud += louder;
                total += (size_t)n;
                usleep(20000);
            } else if ((n == 0 && writerSeen) || gameEnded.load()) {
                break;   // the game closed its end
            }
        }
    });
    // The probe's fixed world: the same grass under the player on every run.
    ChildProcess p = Process_start(Test_binPath("stonewick"), {"--bench-frames", "900"},
                                   {kGameAsan, "ALSA_CONFIG_PATH=" + config}, dir);
    X11WindowInfo window = X11_findWindow("Stonewick", 20000, p.pid);
    bool opened = window.id != 0;
    bool drawn = false, played = false, heard = false;
    std::string trouble;
    if (opened) {
        X11Capture cap;
        drawn = GameWindow_waitFor(window.id, GameWindow_worldDrawn, 120000, &cap);
        if (drawn) played = breakABlockAndWalk(window.id, &trouble);
        // Until the sounds, and a second of the stream, have come through the
        // output thread into the pipe.
        for (int64_t until = Clock_millis() + 60000; played && !heard && Clock_millis() < until;) {
            heard = loud.load() > 1000 && total.load() > (size_t)44100 * 4;
            if (!heard) usleep(20000);
        }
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
    ASSERT_TRUE(drawn) << "the world was never drawn";
    EXPECT_TRUE(played) << trouble;
    EXPECT_EQ(code, 0) << err;
    expectNothingAboutAudio(err);
    // Whole stereo 16-bit frames, and the sounds played in them (silence would
    // have no sample past the whisper).
    EXPECT_GT(total.load(), (size_t)44100 * 4);
    EXPECT_EQ(total.load() % 4, 0u);
    EXPECT_GT(loud.load(), 1000u) << "nothing audible in " << total.load() / 4 << " frames (peak " << peak << ")";
}
