// GUI coordinates and the quads, fills and texts every 2D page is made of.
#include "ui/gui.h"

#include <GL/glew.h>

#include "render/font.h"
#include "render/tessellator_gl.h"
#include "ui/screen.h"

int Gui_width(int framebufferWidth, int framebufferHeight)
{
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return 0;
    return (int)((int64_t)framebufferWidth * GUI_HEIGHT / framebufferHeight);
}

void Gui_mapMouse(double cx, double cy, int ww, int wh, int w, int* x, int* y)
{
    if (ww <= 0 || wh <= 0) {
        *x = 0;
        *y = 0;
        return;
    }
    *x = (int)((int64_t)(int)cx * w / ww);
    *y = GUI_HEIGHT - 1 - (int)((int64_t)(wh - 1 - (int)cy) * GUI_HEIGHT / wh);
}

void Gui_setupProjection(int width)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, (double)width, (double)GUI_HEIGHT, 0.0, 100.0, 300.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -200.0f);
}

void Gui_blit(int x, int y, int u, int v, int w, int h)
{
    const float s = 1.0f / 256.0f;
    Tessellator* t = Tessellator_shared();
    Tessellator_begin(t);
    Tessellator_vertexUV(t, (float)x, (float)(y + h), -90.0f, u * s, (v + h) * s);
    Tessellator_vertexUV(t, (float)(x + w), (float)(y + h), -90.0f, (u + w) * s, (v + h) * s);
    Tessellator_vertexUV(t, (float)(x + w), (float)y, -90.0f, (u + w) * s, v * s);
    Tessellator_vertexUV(t, (float)x, (float)y, -90.0f, u * s, v * s);
    Tessellator_end(t);
}

void Gui_blitTexture(uint32_t texture, int x, int y, int u, int v, int w, int h)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    Gui_blit(x, y, u, v, w, h);
}

static void argbColour(uint32_t argb)
{
    glColor4f((float)((argb >> 16) & 255) / 255.0f, (float)((argb >> 8) & 255) / 255.0f, (float)(argb & 255) / 255.0f,
              (float)((argb >> 24) & 255) / 255.0f);
}

// Fills are backgrounds: they write no depth, so the widgets drawn over them
// (at depth -90) are never hidden by them.
void Gui_fill(int x0, int y0, int x1, int y1, uint32_t argb)
{
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    argbColour(argb);
    glBegin(GL_QUADS);
    glVertex3f((float)x0, (float)y1, 0.0f);
    glVertex3f((float)x1, (float)y1, 0.0f);
    glVertex3f((float)x1, (float)y0, 0.0f);
    glVertex3f((float)x0, (float)y0, 0.0f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Gui_fillGradient(int x0, int y0, int x1, int y1, uint32_t argbTop, uint32_t argbBottom)
{
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    argbColour(argbTop);
    glVertex2f((float)x1, (float)y0);
    glVertex2f((float)x0, (float)y0);
    argbColour(argbBottom);
    glVertex2f((float)x0, (float)y1);
    glVertex2f((float)x1, (float)y1);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

void Gui_drawString(const Screen* screen, const char* text, int x, int y, uint32_t rgb)
{
    if (!screen->font) return;
    Font_drawShadow(screen->font, Tessellator_shared(), text, x, y, rgb & 0xFFFFFF);
}

void Gui_drawCentredString(const Screen* screen, const char* text, int cx, int y, uint32_t rgb)
{
    if (!screen->font) return;
    Font_drawShadow(screen->font, Tessellator_shared(), text, cx - Font_width(screen->font, text) / 2, y,
                    rgb & 0xFFFFFF);
}
