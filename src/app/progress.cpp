// Progress screen drawing; the title, text and throttle stamp live in the Game record.
#include "app/progress.h"

#include <cstdio>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/game.h"
#include "platform/clock.h"
#include "render/font.h"
#include "render/tessellator.h"

static Tessellator tess;

// Width of the screen in units where its height is 240: an 854x480 framebuffer gives 427. A zero
// height returns 0 instead of dividing by it.
static int guiWidth()
{
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(game.window, &fbw, &fbh);
    return fbh > 0 ? fbw * 240 / fbh : 0;
}

// Draws nothing itself; it stores the title and sets the projection that later Progress_setPercent
// calls draw in, so it has to come first.
void Progress_setTitle(const char* title)
{
    snprintf(game.progressTitle, sizeof game.progressTitle, "%s", title);
    int w = guiWidth();
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, (double)w, 240.0, 0.0, 100.0, 300.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Puts z = 0 midway between the near and far planes at 100 and 300.
    glTranslatef(0.0f, 0.0f, -200.0f);
}

void Progress_setText(const char* text)
{
    snprintf(game.progressText, sizeof game.progressText, "%s", text);
    // A negative percent draws the screen without a bar. The draw is throttled, so new text may
    // stay unseen until a later call.
    Progress_setPercent(-1);
}

void Progress_setPercent(int percent)
{
    int64_t now = Timer_millis();
    // Calls within 20 ms of the last draw return before any drawing, buffer swap or event polling,
    // which keeps frequent progress reports cheap.
    if (now - game.progressLastDraw < 20) return;
    game.progressLastDraw = now;
    int w = guiWidth();
    float fw = (float)w;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, game.textureDirt);
    // The 16-pixel dirt tile repeats every 32 units, darkened to a quarter.
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f);
    Tessellator_vertexUV(&tess, 0.0f, 240.0f, 0.0f, 0.0f, 7.5f);
    Tessellator_vertexUV(&tess, fw, 240.0f, 0.0f, fw / 32.0f, 7.5f);
    Tessellator_vertexUV(&tess, fw, 0.0f, 0.0f, fw / 32.0f, 0.0f);
    Tessellator_vertexUV(&tess, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Tessellator_end(&tess);

    if (percent >= 0) {
        // The track is 100 units wide, one per percent: at width 427 it runs from 163 to 263, and
        // 40 percent fills to 203. Percent is not clamped here.
        float x0 = (float)(w / 2 - 50);
        float p = (float)percent;
        glDisable(GL_TEXTURE_2D);
        Tessellator_begin(&tess);
        Tessellator_color(&tess, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
        Tessellator_vertex(&tess, x0, 136.0f, 0.0f);
        Tessellator_vertex(&tess, x0, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + 100.0f, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + 100.0f, 136.0f, 0.0f);
        // The filled part shares the track's depth, so it must come second and relies on the
        // GL_LEQUAL depth test set at start-up.
        Tessellator_color(&tess, 128.0f / 255.0f, 1.0f, 128.0f / 255.0f);
        Tessellator_vertex(&tess, x0, 136.0f, 0.0f);
        Tessellator_vertex(&tess, x0, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + p, 138.0f, 0.0f);
        Tessellator_vertex(&tess, x0 + p, 136.0f, 0.0f);
        Tessellator_end(&tess);
        glEnable(GL_TEXTURE_2D);
    }

    Font_drawShadow(&game.font, &tess, game.progressTitle, (w - Font_width(&game.font, game.progressTitle)) / 2,
                    100, 0xFFFFFF);
    Font_drawShadow(&game.font, &tess, game.progressText, (w - Font_width(&game.font, game.progressText)) / 2,
                    124, 0xFFFFFF);
    glfwSwapBuffers(game.window);
    glfwPollEvents();
}
