// The real game's window seen from a test: captures that retry while the
// window is busy, waiting for a picture that matches, and the display a
// window lives on.
#pragma once
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "screenshot/x11_window.h"
#include "support/process.h"

// A capture of the window, retried for up to five seconds.
bool GameWindow_capture(unsigned long window, X11Capture* cap);
// Captures until matches(cap) or the time is up; cap holds the last capture.
bool GameWindow_waitFor(unsigned long window, const std::function<bool(const X11Capture&)>& matches,
                        int timeoutMillis, X11Capture* cap);
// The real game started for a test in its own folder: the process and its
// window (0 while none is found). A game the test leaves running, stopped
// half-way by a failure, is killed when the run goes.
struct GameRun {
    ChildProcess proc;
    unsigned long window = 0;
    X11Capture last;     // the latest capture Test_startGame took
    std::string trouble;  // what kept Test_startGame from succeeding

    GameRun() = default;
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;
    ~GameRun();
};
// Starts bin/stonewick in dir with args (and the environment's entries env,
// the sanitizer's leak check off), finds its window within a minute and waits
// up to two minutes, as on a loaded machine, for a capture that is ready.
// False, with run->trouble saying which did not come, otherwise.
bool Test_startGame(GameRun* run, const std::string& dir, const std::vector<std::string>& args = {},
                    const std::function<bool(const X11Capture&)>& ready = nullptr,
                    const std::vector<std::string>& env = {});
// Sends sig (the quit request by default) and waits up to four minutes;
// the exit code, 128+signal, or -1 on time-out.
int GameRun_stop(GameRun* run, std::string* err = nullptr, int sig = SIGTERM);

// Sky or fog is on screen, but neither the start-up clear colour nor a blank
// white window: the level is made and drawn.
bool GameWindow_worldDrawn(const X11Capture& cap);
// The mean difference of two captures per colour channel (0..255).
double GameWindow_meanDifference(const X11Capture& a, const X11Capture& b);

// Counting pixels of a capture: a rectangle (clipped to the capture, x1 and
// y1 excluded) and the pixels in it that match; *meanX gets their mean column.
struct PixelRegion {
    int x0, y0, x1, y1;
};
int GameWindow_countPixels(const X11Capture& cap, PixelRegion region, bool (*matches)(const uint8_t* rgb),
                           double* meanX = nullptr);
bool GameWindow_isRed(const uint8_t* rgb);    // red cloth, TNT
bool GameWindow_isWhite(const uint8_t* rgb);  // white text
bool GameWindow_isHoverYellow(const uint8_t* rgb);  // the label of the button under the pointer
// The HUD's "Arrows: 20" in white (GUI (W/2 + 8, 207) in a 854 x 480 window):
// the game is drawn with no screen over it (a menu's veil greys it).
bool GameWindow_hudDrawn(const X11Capture& cap);
// The white of a name tag over the crosshair, as a remote player's shows a
// few blocks straight ahead standing on the same ground, its head under the
// crosshair (the crosshair and the head's eyes left out).
int GameWindow_nameTagPixels(const X11Capture& cap, double* meanX = nullptr);
// The white of the newest chat line at the bottom of the HUD (GUI y 212 to
// 220 of 240), left of the hotbar (182 GUI pixels wide in the middle).
int GameWindow_chatLinePixels(const X11Capture& cap);
// The mean brightness (0..765) of the right half of the bottom rows (GUI y
// 228 to 236), where the chat screen's dark input bar halves whatever is behind.
double GameWindow_chatBarBrightness(const X11Capture& cap);

// The hotbar slot (0 to 8) the selection frame's white border is on, or -1
// when none shows (no HUD drawn yet, or a screen's veil greys it).
int GameWindow_selectedSlot(const X11Capture& cap);
// Presses the number key of slot (0 to 8) and waits up to timeoutMillis until
// the frame is on it; cap holds the last capture. Once it is, a tick has taken
// the key, and with it every input sent before the key.
bool GameWindow_selectSlot(unsigned long window, int slot, int timeoutMillis, X11Capture* cap);
// Game time seen to pass: moves the selection frame to a neighbouring slot
// and back, n moves, each waited for (up to timeoutMillis each), so that at
// least n game ticks have run after the call began; the frame ends where it
// was. False when a move did not show.
bool GameWindow_ticksPass(unsigned long window, int n, int timeoutMillis = 60000);
// No sky in the left half above the hotbar (854 x 480): looking at the ground.
bool GameWindow_lookingDown(const X11Capture& cap);
// A brown or red block (dirt, TNT) in hotbar slot k (0 to 8) of an 854 x 480
// window, where an empty slot shows the world behind it greyed.
bool GameWindow_slotFilled(const X11Capture& cap, int k);
// Captures until two in a row differ by at most maxDifference (a still view:
// every chunk built, only the clouds drifting) or the time is up; cap holds
// the last capture.
bool GameWindow_waitForStill(unsigned long window, int timeoutMillis, X11Capture* cap, double maxDifference = 0.5);

// While it lives, DISPLAY names another display (windows, captures and xdotool
// then work there); the old value comes back after.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const std::string& display);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    std::string old_;
    bool had_;
};
