/*
 * Judges a running game from outside, by pixels captured from its window and keys sent through
 * xdotool. Test_startGame launches the process, finds its window and polls it until a predicate
 * accepts a capture; GameWindow_waitFor is the polling loop that the later waits share. The
 * predicates reduce a capture to a pixel count or a brightness in a region tied to the HUD layout,
 * some scaled with the window height and some fixed for 854 x 480. Key presses are confirmed by
 * what the next captures show.
 */
#include "support/game_window.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "platform/clock.h"
#include "support/xdo.h"

bool GameWindow_capture(unsigned long window, X11Capture* cap)
{
    for (int i = 0; i < 50; i++) {
        if (X11_capture(window, cap) && cap->width > 0) return true;
        usleep(100000);
    }
    return false;
}

bool GameWindow_waitFor(unsigned long window, const std::function<bool(const X11Capture&)>& matches,
                        int timeoutMillis, X11Capture* cap)
{
    int64_t until = Clock_millis() + timeoutMillis;
    for (;;) {
        // The deadline is checked after the capture, so even a timeout of 0 gets one try. matches
        // never sees a failed or zero-width capture.
        if (X11_capture(window, cap) && cap->width > 0 && matches(*cap)) return true;
        if (Clock_millis() > until) return false;
        usleep(100000);
    }
}

GameRun::~GameRun()
{
    if (proc.pid > 0) GameRun_stop(this, nullptr, SIGKILL);
}

bool Test_startGame(GameRun* run, const std::string& dir, const std::vector<std::string>& args,
                    const std::function<bool(const X11Capture&)>& ready, const std::vector<std::string>& env)
{
    std::vector<std::string> all = {"ASAN_OPTIONS=detect_leaks=0"};
    all.insert(all.end(), env.begin(), env.end());
    run->proc = Process_start(Test_binPath("stonewick"), args, all, dir);
    // X11_findWindow gives up at once when it cannot open the display, which
    // a busy X server now and then refuses: it looks again for the whole minute.
    int64_t until = Clock_millis() + 60000;
    do {
        // The sleep can carry the clock past the deadline, so the remaining time is held at 0 or
        // above.
        run->window = X11_findWindow("Stonewick", (int)std::max<int64_t>(until - Clock_millis(), 0), run->proc.pid).id;
        if (!run->window) usleep(100000);
    } while (!run->window && Clock_millis() < until);
    if (run->window == 0) {
        // What the game said, and how it ended (128 + SIGKILL: still running, killed now).
        std::string err;
        int code = GameRun_stop(run, &err, SIGKILL);
        run->trouble = "no game window appeared (exit " + std::to_string(code) + "): " + err.substr(0, 2000);
        return false;
    }
    // An empty ready function tests false and falls back to the drawn world.
    if (!GameWindow_waitFor(run->window, ready ? ready : GameWindow_worldDrawn, 120000, &run->last)) {
        std::string shot = dir + "/start-up.png";
        X11_writePng(run->last, shot);
        // Unlike the branch above, this leaves the process running; the destructor of run kills
        // it.
        run->trouble = "the game was never drawn ready; last capture in " + shot;
        return false;
    }
    return true;
}

int GameRun_stop(GameRun* run, std::string* err, int sig)
{
    Process_signal(run->proc, sig);
    std::string out;
    return Process_wait(run->proc, 240000, &out, err);
}

bool GameWindow_worldDrawn(const X11Capture& cap)
{
    bool sky = false, blank = true;
    // Nine bytes a step samples every third pixel. Pure white passes the sky test as well, so an
    // all-white picture has to be ruled out by blank.
    for (size_t i = 0; i + 2 < cap.rgb.size(); i += 9) {
        const uint8_t* px = &cap.rgb[i];
        bool clearColour = std::abs(px[0] - 128) <= 1 && std::abs(px[1] - 204) <= 1;
        sky = sky || (!clearColour && px[2] == 255 && px[1] >= 200 && px[0] >= 140);
        blank = blank && px[0] >= 250 && px[1] >= 250 && px[2] >= 250;
    }
    return sky && !blank;
}

// Compares only the length both captures share but divides by the size of a, and gives 0 when a is
// empty. Callers that care about size must compare it themselves.
double GameWindow_meanDifference(const X11Capture& a, const X11Capture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i++) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return a.rgb.empty() ? 0.0 : sum / (double)a.rgb.size();
}

int GameWindow_countPixels(const X11Capture& cap, PixelRegion r, bool (*matches)(const uint8_t* rgb), double* meanX)
{
    int n = 0;
    double sum = 0;
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, cap.height); y++)
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, cap.width); x++)
            if (matches(&cap.rgb[((size_t)y * cap.width + x) * 3])) {
                n++;
                sum += x;
            }
    // No match also gives column 0, so the returned count has to tell the two apart.
    if (meanX) *meanX = n ? sum / n : 0.0;
    return n;
}

bool GameWindow_isRed(const uint8_t* px) { return px[0] > 140 && px[1] < 80 && px[2] < 80; }

bool GameWindow_isWhite(const uint8_t* px) { return px[0] > 200 && px[1] > 200 && px[2] > 200; }

// Blue alone parts this from white: 190 to 200 matches neither.
bool GameWindow_isHoverYellow(const uint8_t* px) { return px[0] > 200 && px[1] > 200 && px[2] < 190; }

bool GameWindow_hudDrawn(const X11Capture& cap)
{
    return GameWindow_countPixels(cap, {cap.width / 2 + 16, 412, cap.width / 2 + 150, 430}, GameWindow_isWhite) > 30;
}

int GameWindow_nameTagPixels(const X11Capture& cap, double* meanX)
{
    // Scaled from a 480-pixel-high window: three blocks away the tag is some
    // 45 pixels high, its middle 55 above the crosshair (0.8 blocks over the eye).
    int cx = cap.width / 2, cy = cap.height / 2, unit = std::max(cap.height / 480, 1);
    // At 854 x 480 this covers columns 327 to 526 and rows 130 to 214.
    return GameWindow_countPixels(cap, {cx - 100 * unit, cy - 110 * unit, cx + 100 * unit, cy - 25 * unit},
                                  GameWindow_isWhite, meanX);
}

int GameWindow_chatLinePixels(const X11Capture& cap)
{
    // Multiplying before dividing keeps the integer precision. At 854 x 480 the region is columns
    // 0 to 242 and rows 422 to 441.
    return GameWindow_countPixels(
        cap, {0, cap.height * 211 / 240, cap.width / 2 - 92 * cap.height / 240, cap.height * 221 / 240},
        GameWindow_isWhite);
}

double GameWindow_chatBarBrightness(const X11Capture& cap)
{
    double sum = 0;
    int n = 0;
    for (int y = cap.height * 228 / 240; y < cap.height * 236 / 240; y++)
        for (int x = cap.width / 2; x < cap.width - 10; x += 3, n++) {
            const uint8_t* px = &cap.rgb[((size_t)y * cap.width + x) * 3];
            sum += px[0] + px[1] + px[2];
        }
    return n ? sum / n : 0;
}

int GameWindow_selectedSlot(const X11Capture& cap)
{
    // The frame is 24 x 22 GUI pixels at (W/2 - 92 + 20 slot, 217) with a white
    // border 2 wide just inside its edge; its top bar lies over the hotbar's
    // dark top rows, which no icon or count reaches.
    int unit = std::max(cap.height / 240, 1), cx = cap.width / 2 / unit;
    int best = -1, bestCount = 0;
    for (int slot = 0; slot < 9; slot++) {
        int x0 = (cx - 91 + 20 * slot) * unit;
        // At 854 x 480 unit is 2 and cx 213, so slot 0 is searched from column 244, 44 wide, in
        // rows 436 to 439.
        int n = GameWindow_countPixels(cap, {x0, 218 * unit, x0 + 22 * unit, 220 * unit}, GameWindow_isWhite);
        if (n > bestCount) best = slot, bestCount = n;
    }
    // More than half of the searched strip must be white: over 88 of 176 pixels at unit 2.
    return bestCount > 22 * unit * 2 * unit / 2 ? best : -1;
}

bool GameWindow_selectSlot(unsigned long window, int slot, int timeoutMillis, X11Capture* cap)
{
    Xdo("key " + std::to_string(slot + 1));
    return GameWindow_waitFor(
        window, [slot](const X11Capture& k) { return GameWindow_selectedSlot(k) == slot; }, timeoutMillis, cap);
}

bool GameWindow_ticksPass(unsigned long window, int n, int timeoutMillis)
{
    // Each move is sent once the last one shows, so a later tick takes it.
    X11Capture cap;
    if (!GameWindow_waitFor(window, [](const X11Capture& k) { return GameWindow_selectedSlot(k) >= 0; },
                            timeoutMillis, &cap))
        return false;
    int home = GameWindow_selectedSlot(cap), other = home == 0 ? 1 : home - 1;
    // An odd n gets one extra move so that the frame ends at home: n = 3 goes other, home, other,
    // home.
    for (int i = 0; i < n || i % 2 == 1; i++)
        if (!GameWindow_selectSlot(window, i % 2 == 0 ? other : home, timeoutMillis, &cap)) return false;
    return true;
}

bool GameWindow_lookingDown(const X11Capture& cap)
{
    int sky = 0, all = 0;
    for (int y = 0; y < 420 && y < cap.height; y += 2)
        for (int x = 0; x < cap.width / 2; x += 2, all++) sky += cap.rgb[((size_t)y * cap.width + x) * 3 + 2] > 200;
    // Less than a fiftieth of the samples may be bright blue: under 898 of 44940 at 854 x 480.
    return all > 0 && sky < all / 50;
}

bool GameWindow_slotFilled(const X11Capture& cap, int k)
{
    // Dirt and TNT; an empty slot shows at most some twenty such pixels of a
    // dirt wall behind it.
    auto brownOrRed = [](const uint8_t* px) { return px[0] > 90 && px[0] - px[2] > 45 && px[0] > px[1] + 20; };
    int x0 = cap.width / 2 - 182 + 40 * k + 6;
    return GameWindow_countPixels(cap, {x0, 442, x0 + 32, 474}, brownOrRed) > 150;
}

bool GameWindow_waitForStill(unsigned long window, int timeoutMillis, X11Capture* cap, double maxDifference)
{
    X11Capture previous;
    return GameWindow_waitFor(
        window,
        [&](const X11Capture& k) {
            // An empty previous has a mean difference of 0, so the size check is what keeps the
            // first capture from passing as still.
            bool still = previous.width == k.width && previous.height == k.height &&
                         GameWindow_meanDifference(previous, k) <= maxDifference;
            previous = k;
            return still;
        },
        timeoutMillis, cap);
}

ScopedDisplay::ScopedDisplay(const std::string& display)
{
    const char* old = getenv("DISPLAY");
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned. had_ keeps an unset
    // variable apart from an empty one.
    if (old) old_ = old;
    setenv("DISPLAY", display.c_str(), 1);
}

ScopedDisplay::~ScopedDisplay()
{
    if (had_) setenv("DISPLAY", old_.c_str(), 1);
    else unsetenv("DISPLAY");
}
