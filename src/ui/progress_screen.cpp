// Progress screen drawing: the title, the text, the bar and the throttle between draws.
#include "ui/progress_screen.h"

#include <cstdio>

#include <GLFW/glfw3.h>

#include "platform/clock.h"
#include "render/font.h"
#include "render/gui_draw.h"
#include "render/tessellator_gl.h"
#include "ui/gui.h"

// Keeps one shared page record and repaints the page from it. The title setter prepares the
// projection but does not paint, so it comes before the text and percent setters, which both paint
// through Progress_setPercent. The sink forwards to these same three setters.
ProgressScreen progressScreen;

static int guiWidth()
{
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(progressScreen.window, &fbw, &fbh);
    return Gui_width(fbw, fbh);
}

void Progress_setTitle(const char* title)
{
    // The copy precedes the window check, so a title set before there is a window is still kept
    // for later draws.
    snprintf(progressScreen.title, sizeof progressScreen.title, "%s", title);
    if (!progressScreen.window) return;  // nowhere to draw yet
    Gui_clearDepth();
    Gui_setupProjection(guiWidth());
}

void Progress_setText(const char* text)
{
    snprintf(progressScreen.text, sizeof progressScreen.text, "%s", text);
    Progress_setPercent(-1);
}

void Progress_setPercent(int percent)
{
    int64_t now = Clock_millis();
    // The limit is shared by text and percent calls: after a draw at 1000 ms, a call at 1019 is
    // dropped and one at 1020 paints. Dropped text stays stored and appears with the next draw.
    if (!progressScreen.window || now - progressScreen.lastDraw < 20) return;
    progressScreen.lastDraw = now;
    int w = guiWidth();
    Tessellator& tess = *Tessellator_shared();

    Gui_clear();
    Gui_progressBackground(progressScreen.textureDirt, w);
    // Starting 50 units left of the middle centres a 100-unit bar: a width of 320 puts its left
    // edge at 110.
    if (percent >= 0) Gui_progressBar(w / 2 - 50, percent);

    if (progressScreen.font) {
        Font_drawShadow(progressScreen.font, &tess, progressScreen.title,
                        (w - Font_width(progressScreen.font, progressScreen.title)) / 2, 100, 0xFFFFFF);
        Font_drawShadow(progressScreen.font, &tess, progressScreen.text,
                        (w - Font_width(progressScreen.font, progressScreen.text)) / 2, 124, 0xFFFFFF);
    }
    glfwSwapBuffers(progressScreen.window);
    glfwPollEvents();
}

static void sinkTitle(void*, const char* title)
{
    Progress_setTitle(title);
}

static void sinkText(void*, const char* text)
{
    Progress_setText(text);
}

static void sinkPercent(void*, int percent)
{
    Progress_setPercent(percent);
}

ProgressSink ProgressScreen_sink()
{
    return ProgressSink{nullptr, sinkTitle, sinkText, sinkPercent};
}
