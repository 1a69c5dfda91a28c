// Progress screen drawing: the title, the text, the bar and the throttle between draws.
#include "ui/progress_screen.h"

#include <cstdio>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "platform/clock.h"
#include "render/font.h"
#include "render/tessellator_gl.h"
#include "ui/gui.h"

ProgressScreen progressScreen;

static int guiWidth()
{
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(progressScreen.window, &fbw, &fbh);
    return Gui_width(fbw, fbh);
}

void Progress_setTitle(const char* title)
{
    snprintf(progressScreen.title, sizeof progressScreen.title, "%s", title);
    if (!progressScreen.window) return;  // nowhere to draw yet
    glClear(GL_DEPTH_BUFFER_BIT);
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
    if (!progressScreen.window || now - progressScreen.lastDraw < 20) return;
    progressScreen.lastDraw = now;
    int w = guiWidth();
    float fw = (float)w;
    Tessellator& tess = *Tessellator_shared();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, progressScreen.textureDirt);
    // The 16-pixel dirt tile repeats every 32 units, darkened to a quarter.
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f);
    Tessellator_vertexUV(&tess, 0.0f, 240.0f, 0.0f, 0.0f, 7.5f);
    Tessellator_vertexUV(&tess, fw, 240.0f, 0.0f, fw / 32.0f, 7.5f);
    Tessellator_vertexUV(&tess, fw, 0.0f, 0.0f, fw / 32.0f, 0.0f);
    Tessellator_vertexUV(&tess, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Tessellator_end(&tess);

    if (percent >= 0) {
        float x0 = (float)(w / 2 - 50);
        float p = (float)percent;
        glDisable(GL_TEXTURE_2D);
        Tessellator_begin(&tess);
        Tessellator_color(&tess, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
        Tessellator_vertex(&tess, x0, 136.0f, 0.0f);
        Tessellator_vertex(&tess, x0, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + 100.0f, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + 100.0f, 136.0f, 0.0f);
        Tessellator_color(&tess, 128.0f / 255.0f, 1.0f, 128.0f / 255.0f);
        Tessellator_vertex(&tess, x0, 136.0f, 0.0f);
        Tessellator_vertex(&tess, x0, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + p, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + p, 136.0f, 0.0f);
        Tessellator_end(&tess);
        glEnable(GL_TEXTURE_2D);
    }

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
