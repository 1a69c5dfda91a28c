// The progress screen shown while the main loop is not drawing (level
// generation, connecting): a title, one line of text and an optional bar over
// the darkened dirt background. Each draw swaps the buffers and polls events.
#pragma once
#include <cstdint>

#include "base/progress_sink.h"

struct Font;
struct GLFWwindow;

// What the page draws with, and what it shows. The game points it at its
// window, the dirt texture and the font at start-up.
struct ProgressScreen {
    GLFWwindow* window;
    uint32_t textureDirt;
    Font* font;
    char title[64];
    char text[64];
    int64_t lastDraw;  // Clock_millis of the last draw
};
extern ProgressScreen progressScreen;

// Nothing is drawn before the game has pointed progressScreen at its window.
// Copies the title (cut to 63 characters), clears the depth buffer and sets up
// the GUI projection the later draws rely on. Draws nothing.
void Progress_setTitle(const char* title);
// Copies the text (cut to 63 characters) and draws without a bar.
void Progress_setText(const char* text);
// Draws the page, with a bar of percent units when percent >= 0. Skipped when
// the previous draw was less than 20 ms ago.
void Progress_setPercent(int percent);

// A progress sink that reports on this page (level generation, level transfer).
ProgressSink ProgressScreen_sink();
