// The progress screen shown while the main loop is not drawing (level
// generation, connecting): a title, one line of text and an optional bar over
// the darkened dirt background. Each draw swaps the buffers and polls events.
#pragma once

// Copies the title (cut to 63 characters), clears the depth buffer and sets up
// the GUI projection the later draws rely on. Draws nothing.
void Progress_setTitle(const char* title);
// Copies the text (cut to 63 characters) and draws without a bar.
void Progress_setText(const char* text);
// Draws the page, with a bar of percent units when percent >= 0. Skipped when
// the previous draw was less than 20 ms ago.
void Progress_setPercent(int percent);
